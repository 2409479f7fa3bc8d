#pragma once

#include <ctime>
#include <string>

namespace quelvora::platform {

// The local time of a moment (localtime_r / localtime_s: thread-safe on both).
std::tm localTime(std::time_t moment);

// The account the program runs as (UTF-8); "?" when the system does not say.
std::string osUserName();

// This process's id (getpid / GetCurrentProcessId).
long processId();

}  // namespace quelvora::platform
