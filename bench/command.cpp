/*
 * Starts a command with posix_spawnp, sending its stdout and stderr to files opened through spawn
 * file actions. It then waits with wait4 and reports the exit status and peak resident memory from
 * the returned rusage. run_command keeps only the status, and read_file reads a file whole.
 */
#include "command.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <fstream>
#include <sstream>

extern char** environ;

namespace korvel::bench {

std::optional<CommandRun> run_measured(const std::vector<std::string>& argv,
                                       const std::string& stdout_path,
                                       const std::string& stderr_path) {
    // posix_spawnp takes non-const char*, so the arguments are copied and their buffers are
    // pointed at, ending with nullptr.
    std::vector<std::string> arguments = argv;
    std::vector<char*> pointers;
    for (std::string& argument : arguments) {
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both files are created or truncated with mode 0600 in the child before the program starts.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stdout_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderr_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int error_number =
        posix_spawnp(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
    // The actions are destroyed right after the spawn attempt, so no path leaves them allocated.
    posix_spawn_file_actions_destroy(&actions);
    if (error_number != 0) {
        return std::nullopt;
    }
    int status = 0;
    rusage usage{};
    // A wait interrupted by a signal is retried, and any other failure gives no value.
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            return std::nullopt;
        }
    }
    // A child ended by a signal gives no value rather than a status.
    if (!WIFEXITED(status)) {
        return std::nullopt;
    }
    // ru_maxrss is multiplied by 1024, so 2,048 gives 2,097,152 bytes.
    return CommandRun{WEXITSTATUS(status), static_cast<double>(usage.ru_maxrss) * 1024};
}

std::optional<int> run_command(const std::vector<std::string>& argv, const std::string& stdout_path,
                               const std::string& stderr_path) {
    const auto run = run_measured(argv, stdout_path, stderr_path);
    if (!run) {
        return std::nullopt;
    }
    return run->status;
}

std::string read_file(const std::string& path) {
    // When the file cannot be opened nothing is copied and the result is empty.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace korvel::bench
