#pragma once

#include <optional>
#include <string>
#include <vector>

namespace korvel::bench {

/// Runs `argv` (looked up in `PATH`), its standard output into the file `stdout_path` and its
/// standard error into `stderr_path`, and waits for it. Returns its exit status, or no value when
/// it could not be started or did not exit normally.
[[nodiscard]] std::optional<int> run_command(const std::vector<std::string>& argv,
                                             const std::string& stdout_path,
                                             const std::string& stderr_path);

/// How a command ended: its exit status, and the most memory it held resident.
struct CommandRun {
    int status;
    double peak_rss_bytes;
};

/// As `run_command`, also measuring the command's peak resident memory.
[[nodiscard]] std::optional<CommandRun> run_measured(const std::vector<std::string>& argv,
                                                     const std::string& stdout_path,
                                                     const std::string& stderr_path);

/// The whole content of the file at `path`, or an empty text when it cannot be read.
[[nodiscard]] std::string read_file(const std::string& path);

}  // namespace korvel::bench
