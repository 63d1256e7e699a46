#include "runner/descendants.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "unique_fd.hpp"

namespace korvel::runner {
namespace {

using Clock = std::chrono::steady_clock;

/// How long killing keeps walking the tree before it gives up on what is left.
constexpr std::chrono::seconds kKillPatience{2};
/// The pause between two walks, so that killed processes can die and be reparented.
constexpr std::chrono::milliseconds kKillRoundPause{1};

struct ProcessEntry {
    ProcessId id;
    pid_t parent = 0;
    bool ended = false;
};

/// The whole of a small /proc file, or nothing when it is gone.
std::optional<std::string> read_small_file(const std::string& path) {
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file) {
        return std::nullopt;
    }
    std::string content;
    std::array<char, 4096> buffer;
    for (;;) {
        const ssize_t count = ::read(file.get(), buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return count == 0 ? std::optional(content) : std::nullopt;
        }
        content.append(buffer.data(), static_cast<std::size_t>(count));
    }
}

template <typename Number>
std::optional<Number> parse_number(std::string_view text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

/// The fields of /proc/PID/stat after the command name, which is in parentheses and may hold
/// blanks and parentheses itself: state, parent, ... (the start time is the 20th).
std::vector<std::string_view> fields_after_name(std::string_view stat) {
    std::vector<std::string_view> fields;
    const std::size_t name_end = stat.rfind(')');
    if (name_end == std::string_view::npos) {
        return fields;
    }
    stat.remove_prefix(name_end + 1);
    while (!stat.empty()) {
        const std::size_t start = stat.find_first_not_of(' ');
        if (start == std::string_view::npos) {
            break;
        }
        stat.remove_prefix(start);
        const std::size_t end = std::min(stat.find(' '), stat.size());
        fields.push_back(stat.substr(0, end));
        stat.remove_prefix(end);
    }
    return fields;
}

std::optional<ProcessEntry> read_process(pid_t pid) {
    const auto stat = read_small_file("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) {
        return std::nullopt;
    }
    const std::vector<std::string_view> fields = fields_after_name(*stat);
    constexpr std::size_t kStartTimeField = 19;
    if (fields.size() <= kStartTimeField || fields[0].empty()) {
        return std::nullopt;
    }
    const auto parent = parse_number<pid_t>(fields[1]);
    const auto start = parse_number<std::uint64_t>(fields[kStartTimeField]);
    if (!parent || !start) {
        return std::nullopt;
    }
    const char state = fields[0].front();
    return ProcessEntry{{pid, *start}, *parent, state == 'Z' || state == 'X'};
}

/// Every process the system shows.
std::vector<ProcessEntry> all_processes() {
    std::vector<ProcessEntry> processes;
    std::unique_ptr<DIR, int (*)(DIR*)> proc(::opendir("/proc"), ::closedir);
    if (!proc) {
        return processes;
    }
    while (const dirent* entry = ::readdir(proc.get())) {
        if (const auto pid = parse_number<pid_t>(entry->d_name)) {
            if (auto process = read_process(*pid)) {
                processes.push_back(*process);
            }
        }
    }
    return processes;
}

/// The ids the kernel lists as korvel's children, zombies included; nothing where the kernel
/// keeps no such list.
std::optional<std::vector<pid_t>> listed_children() {
    const pid_t self = ::getpid();
    const auto listed = read_small_file("/proc/" + std::to_string(self) + "/task/" +
                                        std::to_string(self) + "/children");
    if (!listed) {
        return std::nullopt;
    }
    std::vector<pid_t> children;
    std::string_view rest = *listed;
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find(' '), rest.size());
        if (const auto pid = parse_number<pid_t>(rest.substr(0, end))) {
            children.push_back(*pid);
        }
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return children;
}

/// The living descendants of korvel outside the subtrees of `spared`, parents before children.
std::vector<ProcessId> targets(const std::vector<ProcessId>& spared) {
    std::unordered_map<pid_t, std::vector<const ProcessEntry*>> children_of;
    const std::vector<ProcessEntry> processes = all_processes();
    for (const ProcessEntry& process : processes) {
        children_of[process.parent].push_back(&process);
    }
    std::vector<ProcessId> found;
    std::vector<pid_t> to_visit = {::getpid()};
    while (!to_visit.empty()) {
        const pid_t parent = to_visit.back();
        to_visit.pop_back();
        for (const ProcessEntry* child : children_of[parent]) {
            if (std::ranges::find(spared, child->id) != spared.end()) {
                continue;
            }
            if (!child->ended) {
                found.push_back(child->id);
            }
            to_visit.push_back(child->id.pid);
        }
    }
    return found;
}

/// Whether `id` still names the process it named when it was listed.
bool still_same(const ProcessId& id) {
    const auto now = read_process(id.pid);
    return now && now->id == id;
}

}  // namespace

void adopt_orphans() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }

std::vector<ProcessId> living_children() {
    std::vector<ProcessId> children;
    const auto listed = listed_children();
    if (!listed) {
        const pid_t self = ::getpid();
        for (const ProcessEntry& process : all_processes()) {
            if (process.parent == self && !process.ended) {
                children.push_back(process.id);
            }
        }
        return children;
    }
    for (const pid_t pid : *listed) {
        if (const auto process = read_process(pid); process && !process->ended) {
            children.push_back(process->id);
        }
    }
    return children;
}

void kill_descendants(const std::vector<ProcessId>& spared) {
    const auto give_up_at = Clock::now() + kKillPatience;
    for (;;) {
        const std::vector<ProcessId> found = targets(spared);
        for (const ProcessId& id : found) {
            // Between the listing and now the process may have ended and its id gone to a
            // stranger; the start time tells. What is left of the race is a few microseconds.
            if (still_same(id)) {
                ::kill(id.pid, SIGKILL);
            }
        }
        reap_orphans();
        if (found.empty() || Clock::now() >= give_up_at) {
            return;
        }
        std::this_thread::sleep_for(kKillRoundPause);
    }
}

void reap_orphans(pid_t running_step) {
    for (;;) {
        siginfo_t info{};
        // Looked at first and collected by id, so that the running step is never reaped here.
        if (::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == 0 ||
            info.si_pid == running_step) {
            return;
        }
        int status = 0;
        ::waitpid(info.si_pid, &status, WNOHANG);
    }
}

}  // namespace korvel::runner
