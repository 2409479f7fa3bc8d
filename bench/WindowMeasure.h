#pragma once

#include <string>

#include "bench/Bench.h"

namespace quelvora::bench {

// The window's start-up and its repaint before each statement, measured by
// quelvora_window_bench on copies of zorvanSource; appended to report.
void measureWindow(Bench& bench, const Options& options, const fs::path& zorvanSource, std::string& report);

}  // namespace quelvora::bench
