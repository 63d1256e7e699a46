#include "run_korvel.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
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

std::filesystem::path make_temp_dir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvel_test_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    return pattern;
}

}  // namespace

KorvelRun run_korvel(const std::vector<std::string>& args,
                     const std::function<void(pid_t)>& while_running) {
    const auto dir = make_temp_dir();
    const auto out_path = (dir / "stdout").string();
    const auto err_path = (dir / "stderr").string();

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
    std::filesystem::remove_all(dir);
    return run;
}

TempFile::TempFile(const std::string& name, const std::string& text)
    : dir_(make_temp_dir().string()), path_(dir_ + "/" + name) {
    std::ofstream(path_, std::ios::binary) << text;
}

TempFile::~TempFile() { std::filesystem::remove_all(dir_); }

std::string without_durations(const std::string& document) {
    static const std::regex duration(R"("duration_ms": \d+)");
    return std::regex_replace(document, duration, R"("duration_ms": 0)");
}

}  // namespace korvel::testing
