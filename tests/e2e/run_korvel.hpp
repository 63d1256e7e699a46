#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "temp_dir.hpp"

namespace korvel::testing {

/// What one run of the built `korvel` left.
struct KorvelRun {
    std::string out;
    std::string err;
    int status = -1;
};

/// Runs the built `korvel` with `args`, standard input from /dev/null, and waits for it.
/// `while_running`, if given, is called with korvel's process id before the wait.
KorvelRun run_korvel(const std::vector<std::string>& args,
                     const std::function<void(pid_t)>& while_running = {});

/// `document` with every "duration_ms" set to 0: durations differ from run to run, nothing
/// else in a result document may.
std::string without_durations(const std::string& document);

}  // namespace korvel::testing
