#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

namespace quelvora::platform {

// A file the program appends its own lines to (a run record), kept open while
// the lines come. Created readable and writable by its owner alone; never
// opened through a symbolic link planted at its name (on Windows: any reparse
// point). Every append goes to the end of the file in one write call, so that
// two processes appending to one file never split each other's lines.
//
// A sync asked for with syncSoon() is made by a thread of the file's own, so
// that the writer does not wait for the disk; the appends stay in the
// writer's thread, one write call each, so a killed process loses none.
// Those syncs come at most once every kSyncInterval: a run that commits
// every few milliseconds does not keep the disk busy with its record.
class AppendFile {
public:
    static constexpr std::chrono::milliseconds kSyncInterval{250};

    // Opens the file, creating it when missing; isOpen() says whether it
    // worked and error() why not.
    explicit AppendFile(const std::string& path);
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    bool isOpen() const;
    // False when the file's last character is not a line end (a line cut by
    // a full disk or a killed process); true for an empty file, and when the
    // file cannot be read back (a pipe, a write-only file).
    bool endsWithLineEnd();
    // Writes all of the text at the end of the file; false on any failure.
    bool append(std::string_view text);
    // Asks for what was written so far to be handed to the disk, and returns
    // at once; the sync comes within kSyncInterval of the last one, and
    // requests that come meanwhile share it. False when an earlier such sync
    // failed (error() says why).
    bool syncSoon();
    // Hands what was written to the disk and returns when it is there, after
    // the sync under way if there is one; false when this sync or one asked
    // for by syncSoon() failed. A file that cannot be synced (a pipe, a
    // terminal) counts as synced.
    bool sync();
    // The last failure.
    const std::error_code& error() const { return error_; }

private:
    // The system's sync; touches nothing of this object but the descriptor,
    // which stays open until the syncing thread is joined.
    bool syncFile(std::error_code& error) const;
    void syncWhenAsked();
    void stopSyncing();

#ifdef _WIN32
    void* handle_;
#else
    int fd_ = -1;
#endif
    std::error_code error_;

    // Shared with the syncing thread, under mutex_.
    std::mutex mutex_;
    std::condition_variable changed_;
    bool requested_ = false;
    bool syncing_ = false;
    bool stopping_ = false;
    std::error_code syncError_;
    std::thread syncer_;
};

// Whether AppendFile could open the path, found without creating anything: an
// existing file that is not a symbolic link and may be written, or a missing
// one in a folder that may be written to. error says why not.
bool canAppendTo(const std::string& path, std::error_code& error);

// Whether a user other than the current one could write in the folder: it
// belongs to another user, or its group or others may write in it. False
// when it does not exist. Always false on Windows, where a folder's access
// is an ACL, inherited from the per-user profile for the program's folders.
bool writableByOthers(const std::string& folder);

}  // namespace quelvora::platform
