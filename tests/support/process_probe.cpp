#include "process_probe.hpp"

#include <chrono>
#include <fstream>
#include <thread>

namespace korvel::testing {
namespace {

bool has_ended(pid_t pid) {
    std::ifstream stat_file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(stat_file, stat)) {
        return true;
    }
    // The state letter follows the command name, which is in parentheses and may hold blanks.
    const std::size_t name_end = stat.rfind(')');
    const char state = name_end + 2 < stat.size() ? stat[name_end + 2] : '?';
    return state == 'Z' || state == 'X';
}

}  // namespace

pid_t read_pid(const std::string& path) {
    std::ifstream file(path);
    pid_t pid = 0;
    file >> pid;
    return pid;
}

bool ended_soon(pid_t pid) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!has_ended(pid)) {
        if (std::chrono::steady_clock::now() > give_up) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace korvel::testing
