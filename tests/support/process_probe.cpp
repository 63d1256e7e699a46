/*
 * Lets tests watch processes through Linux /proc. read_state turns one /proc/<pid>/stat line into
 * a pid, parent and state letter, and all_processes applies it to every numeric entry of /proc.
 * zombie_children and living_descendants filter one such snapshot by parent links. ended_soon and
 * await_pid poll every 10 ms until a 5 or 10 second deadline. No state is kept between calls, so
 * each query sees a fresh snapshot.
 */
#include "process_probe.hpp"

#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <fstream>
#include <thread>

namespace korvel::testing {
namespace {

// One process as seen in its stat file; '?' and parent 0 remain when the fields after the name
// cannot be parsed.
struct ProcessState {
    pid_t pid = 0;
    pid_t parent = 0;
    char state = '?';
};

// Gives nullopt when the stat file cannot be read, which is also how a process that has already
// gone away shows up.
std::optional<ProcessState> read_state(pid_t pid) {
    std::ifstream stat_file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(stat_file, stat)) {
        return std::nullopt;
    }
    // The state letter and the parent follow the command name, which is in parentheses and may
    // hold blanks.
    const std::size_t name_end = stat.rfind(')');
    // rfind takes the last ')', so a name like "a) b" still splits right: "1 (a) b) S 7 …" leaves
    // " S 7 …", giving state 'S' and parent 7.
    if (name_end == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream rest(stat.substr(name_end + 1));
    ProcessState state{pid, 0, '?'};
    rest >> state.state >> state.parent;
    return state;
}

// 'Z' is a zombie and 'X' is dead; a missing stat file counts as ended too.
bool has_ended(pid_t pid) {
    const auto state = read_state(pid);
    return !state || state->state == 'Z' || state->state == 'X';
}

std::vector<ProcessState> all_processes() {
    std::vector<ProcessState> processes;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Skips entries such as "self" or "cpuinfo"; only all-digit names are process ids.
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        // A process that exits between listing and reading yields nullopt and is left out.
        if (const auto state = read_state(std::stoi(name))) {
            processes.push_back(*state);
        }
    }
    return processes;
}

}  // namespace

// 0 when the file cannot be opened or does not begin with a number.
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


// Unlike read_pid, this retries until a whole line is present instead of reading a half-written
// number.
pid_t await_pid(const std::string& path) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < give_up) {
        // A script writes the number and then the line feed, so a whole line is a whole id.
        std::ifstream file(path);
        std::string line;
        // getline sets eof when the line has no final line feed, so a number still being written
        // is not taken.
        if (std::getline(file, line) && !file.eof() && !line.empty()) {
            return static_cast<pid_t>(std::stoi(line));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

// Only direct children are checked, against one snapshot.
std::vector<pid_t> zombie_children(pid_t pid) {
    std::vector<pid_t> zombies;
    for (const ProcessState& process : all_processes()) {
        if (process.parent == pid && process.state == 'Z') {
            zombies.push_back(process.pid);
        }
    }
    return zombies;
}

// Depth-first walk over a single snapshot using a stack. Zombie and dead processes are still
// walked but not reported, and `pid` itself is never included.
std::vector<pid_t> living_descendants(pid_t pid) {
    const std::vector<ProcessState> processes = all_processes();
    std::vector<pid_t> found;
    std::vector<pid_t> to_visit = {pid};
    while (!to_visit.empty()) {
        const pid_t parent = to_visit.back();
        to_visit.pop_back();
        for (const ProcessState& process : processes) {
            if (process.parent == parent) {
                to_visit.push_back(process.pid);
                if (process.state != 'Z' && process.state != 'X') {
                    found.push_back(process.pid);
                }
            }
        }
    }
    return found;
}

}  // namespace korvel::testing
