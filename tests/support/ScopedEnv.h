#pragma once

#include "support/Environment.h"

namespace quelvora::test {

// Sets (or, with no value, removes) an environment variable and puts back
// what was there before when it goes out of scope, also when a test stops
// at a failed assertion; on Linux and on Windows.
using ScopedEnv = ScopedEnvironment;

}  // namespace quelvora::test
