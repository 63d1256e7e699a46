/*
 * Starts the built korvel binary as a child process with posix_spawn and collects what it left
 * behind. run_korvel turns KorvelOptions into file actions for descriptors 0, 1 and 2.
 * spawn_korvel builds argv, with prlimit and its options in front when limits are asked for. It
 * also builds an environment merged from the test's own and the overrides, plus spawn attributes
 * for signal dispositions. The parent then reads any pipe, calls while_running, waits for the
 * child, and reads the output files into a KorvelRun. The standard output and error files live in
 * a TempDir that lasts only for one call.
 */
#include "run_korvel.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <string_view>

// The test process's environment, walked by environment_with to build korvel's.
extern char** environ;

namespace korvel::testing {
namespace {

// Sizes the buffer from the file's size, then trims it to gcount, so the result holds only the
// bytes actually read.
std::string read_file(const std::filesystem::path& path) {
    std::error_code ignored;
    std::string content(std::filesystem::file_size(path, ignored), '\0');
    std::ifstream in(path, std::ios::binary);
    in.read(content.data(), static_cast<std::streamsize>(content.size()));
    content.resize(static_cast<std::size_t>(in.gcount()));
    return content;
}

// For "TMPDIR=/x" this gives "TMPDIR". An entry without '=' is its whole text, because find
// returns npos and substr stops at the end.
std::string_view variable_name(std::string_view entry) { return entry.substr(0, entry.find('=')); }

/// The test's environment with each of `overrides` replacing the variable of its name.
std::vector<std::string> environment_with(const std::vector<std::string>& overrides) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        bool replaced = false;
        for (const std::string& added : overrides) {
            // Compares names only, so an override "HOME=/a" drops an inherited "HOME=/b" whatever
            // its value. The overrides themselves are appended after every kept entry.
            replaced = replaced || variable_name(added) == variable_name(*entry);
        }
        if (!replaced) {
            entries.emplace_back(*entry);
        }
    }
    entries.insert(entries.end(), overrides.begin(), overrides.end());
    return entries;
}

// Pointers into the strings' own buffers, plus the terminating null that spawn expects. They stay
// valid only while `strings` lives unchanged, which is why spawn_korvel keeps argv_text and
// environment_text alive next to them.
std::vector<char*> c_array(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& text : strings) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Owns a posix_spawn_file_actions_t. Actions are applied in the child in the order they were
// added, before korvel starts. Copying is deleted because the object holds the library's state
// directly.
class FileActions {
  public:
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;

    void open(int fd, const std::string& path, int flags) {
        // Files created this way get mode 0600 before the umask. The mode has no effect when flags
        // lack O_CREAT.
        posix_spawn_file_actions_addopen(&actions_, fd, path.c_str(), flags, 0600);
    }
    void close(int fd) { posix_spawn_file_actions_addclose(&actions_, fd); }
    void dup2(int from, int to) { posix_spawn_file_actions_adddup2(&actions_, from, to); }
    [[nodiscard]] const posix_spawn_file_actions_t* get() const { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_;
};

/// The signals korvel handles or leaves to their default action start as the options want
/// them, whatever the test process inherited: default, or ignored. An ignored signal stays
/// ignored across exec, so the test ignores it itself while korvel starts.
class SignalSetting {
  public:
    explicit SignalSetting(const std::vector<int>& ignored) {
        posix_spawnattr_init(&attributes_);
        sigset_t defaults;
        sigemptyset(&defaults);
        // Each of the four signals missing from `ignored` is reset to default in the child. For
        // example, ignored = {SIGHUP} resets SIGPIPE, SIGINT and SIGTERM.
        for (const int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) {
            if (std::find(ignored.begin(), ignored.end(), signal) == ignored.end()) {
                sigaddset(&defaults, signal);
            }
        }
        posix_spawnattr_setsigdefault(&attributes_, &defaults);
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF);
        for (const int signal : ignored) {
            // setsigdefault can only reset signals to default, so the parent ignores these itself
            // and the child inherits SIG_IGN. The old handler is kept so the destructor can
            // restore it.
            previous_.emplace_back(signal, ::signal(signal, SIG_IGN));
        }
    }
    ~SignalSetting() {
        for (const auto& [signal, handler] : previous_) {
            ::signal(signal, handler);
        }
        posix_spawnattr_destroy(&attributes_);
    }
    SignalSetting(const SignalSetting&) = delete;
    SignalSetting& operator=(const SignalSetting&) = delete;

    [[nodiscard]] const posix_spawnattr_t* get() const { return &attributes_; }

  private:
    // Each ignored signal paired with the handler the test had before, restored by the destructor.
    std::vector<std::pair<int, sighandler_t>> previous_;
    posix_spawnattr_t attributes_;
};

/// Reads up to `limit` bytes from `fd`, stopping early at end of file.
std::string read_up_to(int fd, std::size_t limit) {
    std::string bytes(limit, '\0');
    std::size_t got = 0;
    // A read interrupted by a signal is retried. End of file or any other error stops the loop and
    // keeps what was read so far.
    while (got < limit) {
        const ssize_t count = ::read(fd, bytes.data() + got, limit - got);
        if (count > 0) {
            got += static_cast<std::size_t>(count);
        } else if (count == 0 || errno != EINTR) {
            break;
        }
    }
    bytes.resize(got);
    return bytes;
}

/// Reads `fd` to its end.
std::string read_to_end(int fd) {
    std::string bytes;
    // 64 KiB chunk on the stack, appended to the result after each read.
    char chunk[64 * 1024];
    while (true) {
        const ssize_t count = ::read(fd, chunk, sizeof chunk);
        if (count > 0) {
            bytes.append(chunk, static_cast<std::size_t>(count));
        } else if (count == 0 || errno != EINTR) {
            return bytes;
        }
    }
}

/// Starts a program with resource limits set (util-linux).
constexpr const char* kPrlimit = "/usr/bin/prlimit";

// With limits, argv becomes prlimit, then its options, then KORVEL_BINARY and args. For example,
// {"/usr/bin/prlimit", "--fsize=4096", KORVEL_BINARY, "chain.yaml"}.
pid_t spawn_korvel(const std::vector<std::string>& args, const FileActions& actions,
                   const KorvelOptions& options) {
    std::vector<std::string> argv_text{KORVEL_BINARY};
    if (!options.resource_limits.empty()) {
        argv_text.insert(argv_text.begin(), options.resource_limits.begin(),
                         options.resource_limits.end());
        // Inserted after the options so that it ends up in front of them.
        argv_text.insert(argv_text.begin(), kPrlimit);
    }
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    const std::vector<char*> argv = c_array(argv_text);
    std::vector<std::string> environment_text = environment_with(options.environment);
    const std::vector<char*> environment = c_array(environment_text);
    // Built just before posix_spawn and destroyed on return, so the test process ignores the
    // chosen signals only while the child starts.
    const SignalSetting signals(options.ignored_signals);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so front() must be a full path. It returns an error number
    // rather than setting errno, so any nonzero result means failure.
    if (posix_spawn(&pid, argv_text.front().c_str(), actions.get(), signals.get(), argv.data(),
                    environment.data()) != 0) {
        throw std::runtime_error("cannot start korvel");
    }
    return pid;
}

}  // namespace

// The single override replaces any TMPDIR the test itself has.
KorvelOptions with_tmpdir(const std::string& tmpdir) {
    KorvelOptions options;
    options.environment = {"TMPDIR=" + tmpdir};
    return options;
}

// Descriptor plans are recorded first, then korvel is spawned, then pipes are read, while_running
// is called, the child is reaped, and the files are read.
KorvelRun run_korvel(const std::vector<std::string>& args, const KorvelOptions& options) {
    const TempDir dir;
    const std::string out_path = dir.path() + "/stdout";
    const std::string err_path = dir.path() + "/stderr";
    // O_TRUNC leaves a file holding only this run's output.
    constexpr int kCreate = O_WRONLY | O_CREAT | O_TRUNC;

    FileActions actions;
    if (options.input_closed) {
        actions.close(STDIN_FILENO);
    } else {
        // An empty input_path means /dev/null.
        actions.open(STDIN_FILENO, options.input_path.empty() ? "/dev/null" : options.input_path,
                     O_RDONLY);
    }
    // Stays {-1, -1} unless a pipe mode opens it.
    int pipe_ends[2] = {-1, -1};
    switch (options.output) {
        case StandardOutput::File:
            actions.open(STDOUT_FILENO, out_path, kCreate);
            break;
        case StandardOutput::Closed:
            actions.close(STDOUT_FILENO);
            break;
        case StandardOutput::DevFull:
            actions.open(STDOUT_FILENO, "/dev/full", O_WRONLY);
            break;
        case StandardOutput::Pipe:
        case StandardOutput::PipeReadAfterwards:
            // Both ends are close-on-exec, so korvel keeps only the copy dup2 places on descriptor
            // 1, which does not carry the flag.
            if (::pipe2(pipe_ends, O_CLOEXEC) != 0) {
                throw std::runtime_error("cannot make a pipe");
            }
            // Set on the write end before the spawn, so korvel's standard output is already
            // non-blocking when it starts.
            if (options.pipe_nonblocking) {
                ::fcntl(pipe_ends[1], F_SETFL, O_NONBLOCK);
            }
            actions.dup2(pipe_ends[1], STDOUT_FILENO);
            break;
    }
    if (options.error_closed) {
        actions.close(STDERR_FILENO);
    } else {
        actions.open(STDERR_FILENO, err_path, kCreate);
    }

    const pid_t pid = spawn_korvel(args, actions, options);
    KorvelRun run;
    // The parent closes its write end first; otherwise its own writer would keep the read from
    // ever seeing end of file. After pipe_bytes_read bytes the read end is closed, so korvel's
    // later writes find no reader.
    if (options.output == StandardOutput::Pipe) {
        ::close(pipe_ends[1]);
        run.out = read_up_to(pipe_ends[0], options.pipe_bytes_read);
        ::close(pipe_ends[0]);
    }
    // The write end is closed now, but reading waits until while_running returns, so the pipe can
    // fill in the meantime.
    if (options.output == StandardOutput::PipeReadAfterwards) {
        ::close(pipe_ends[1]);
    }
    if (options.while_running) {
        options.while_running(pid);
    }
    if (options.output == StandardOutput::PipeReadAfterwards) {
        run.out = read_to_end(pipe_ends[0]);
        ::close(pipe_ends[0]);
    }
    int wait_status = 0;
    while (waitpid(pid, &wait_status, 0) < 0) {
    }
    // Files are read only after korvel has ended.
    if (options.output == StandardOutput::File) {
        run.out = read_file(out_path);
    }
    if (!options.error_closed) {
        run.err = read_file(err_path);
    }
    // A run killed by SIGTERM gives status -1 and signal SIGTERM. A normal exit with code 1 gives
    // status 1 and signal 0.
    run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    run.signal = WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0;
    return run;
}

// Default options: file output, /dev/null input, stderr to a file, no ignored signals and no
// limits.
KorvelRun run_korvel(const std::vector<std::string>& args,
                     const std::function<void(pid_t)>& while_running) {
    KorvelOptions options;
    options.while_running = while_running;
    return run_korvel(args, options);
}

// Frames `message` the way the tests compare it on standard error: a newline, the escape-wrapped
// label "Error", ": ", the message and a final newline.
std::string error_report(const std::string& message) {
    return "\n\x1b[31mError\x1b[0m: " + message + "\n";
}

// Rewrites only the exact form with one space after the colon. For example, "duration_ms": 1534
// becomes "duration_ms": 0. The regex is static, so it is compiled once.
std::string without_durations(const std::string& document) {
    static const std::regex duration(R"("duration_ms": \d+)");
    return std::regex_replace(document, duration, R"("duration_ms": 0)");
}

}  // namespace korvel::testing
