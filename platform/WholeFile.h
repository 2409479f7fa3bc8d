#pragma once

#include <cstdint>
#include <string>

namespace quelvora::platform {

// A file read whole, never waiting on it: a FIFO, a device or a socket named
// where a file is expected is reported, not read (a FIFO without a writer
// would hold the read forever, a device might never end).
struct WholeFile {
    enum class Outcome {
        Read,  // data holds the whole file
        NotFound,
        Folder,
        NotRegular,  // a FIFO, a device or a socket
        TooLarge,    // size holds the size found
        OpenFailed,  // error holds the system's reason
        ReadFailed,  // error holds the system's reason; data what was read before
    };
    Outcome outcome = Outcome::OpenFailed;
    std::string data;
    std::uintmax_t size = 0;
    std::string error;
};

// The regular file at the UTF-8 path, refused when over maxBytes.
WholeFile readWholeFile(const std::string& path, std::uintmax_t maxBytes);

}  // namespace quelvora::platform
