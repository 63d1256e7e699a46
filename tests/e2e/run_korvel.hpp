#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "temp_dir.hpp"

namespace korvel::testing {

/// What one run of the built `korvel` left.
struct KorvelRun {
    std::string out;
    std::string err;
    /// The exit status, or -1 when a signal ended korvel.
    int status = -1;
    /// The signal that ended korvel, or 0 when it exited.
    int signal = 0;
};

/// Where korvel's standard output goes.
enum class StandardOutput {
    /// A file, read into `KorvelRun::out` afterwards.
    File,
    /// Nowhere: descriptor 1 is closed.
    Closed,
    /// /dev/full, where every write fails with ENOSPC.
    DevFull,
    /// A pipe whose reader takes `pipe_bytes_read` bytes (into `KorvelRun::out`), then closes it.
    Pipe,
    /// A pipe that nobody reads until `while_running` has returned; then all of it is read
    /// into `KorvelRun::out`. A large document fills it and waits for the reader.
    PipeReadAfterwards,
};

/// How korvel is started; the defaults are those of `run_korvel(args, while_running)`.
struct KorvelOptions {
    /// "NAME=value" entries that replace or add to the test's own environment.
    std::vector<std::string> environment;
    StandardOutput output = StandardOutput::File;
    std::size_t pipe_bytes_read = 0;
    /// A pipe's writing end is non-blocking, as some parents leave it.
    bool pipe_nonblocking = false;
    /// Standard input is /dev/null unless this closes it.
    bool input_closed = false;
    /// A file read as standard input instead of /dev/null.
    std::string input_path;
    /// Standard error goes to a file, read into `KorvelRun::err`, unless this closes it.
    bool error_closed = false;
    /// Signals ignored from the start, as a parent that ignores them passes them on (nohup,
    /// say); SIGPIPE, SIGINT, SIGTERM and SIGHUP otherwise start with their default action.
    std::vector<int> ignored_signals;
    /// Resource limits for korvel and its steps, as prlimit options ("--fsize=4096").
    std::vector<std::string> resource_limits;
    /// Called with korvel's process id before the wait.
    std::function<void(pid_t)> while_running;
};

/// Options with TMPDIR set to `tmpdir`, where korvel writes the steps' script files.
KorvelOptions with_tmpdir(const std::string& tmpdir);

/// Runs the built `korvel` with `args` as `options` say, and waits for it.
KorvelRun run_korvel(const std::vector<std::string>& args, const KorvelOptions& options);

/// Runs the built `korvel` with `args`, standard input from /dev/null, and waits for it.
/// `while_running`, if given, is called with korvel's process id before the wait.
KorvelRun run_korvel(const std::vector<std::string>& args,
                     const std::function<void(pid_t)>& while_running = {});

/// The version banner korvel prints before an error report.
inline const std::string kBanner = "\x1b[92mkorvel\x1b[0m 0.9.0\n";

/// The error report korvel writes on standard error for `message`.
std::string error_report(const std::string& message);

/// `document` with every "duration_ms" set to 0: durations differ from run to run, nothing
/// else in a result document may.
std::string without_durations(const std::string& document);

}  // namespace korvel::testing
