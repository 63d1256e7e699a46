#include "run_korvel.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace korvel::testing {
namespace {

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace

KorvelRun run_korvel(const std::vector<std::string>& args,
                     const std::function<void(pid_t)>& while_running) {
    const TempDir dir;
    const std::string out_path = dir.path() + "/stdout";
    const std::string err_path = dir.path() + "/stderr";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT, 0600);

    std::vector<std::string> argv_text{KORVEL_BINARY};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& arg : argv_text) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, KORVEL_BINARY, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        throw std::runtime_error("cannot start korvel");
    }
    if (while_running) {
        while_running(pid);
    }
    int wait_status = 0;
    while (waitpid(pid, &wait_status, 0) < 0) {
    }
    KorvelRun run{read_file(out_path), read_file(err_path),
                  WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1};
    return run;
}

std::string without_durations(const std::string& document) {
    static const std::regex duration(R"("duration_ms": \d+)");
    return std::regex_replace(document, duration, R"("duration_ms": 0)");
}

}  // namespace korvel::testing
