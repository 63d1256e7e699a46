#include "runner/temp_script.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "korvel/interrupt.hpp"
#include "unique_fd.hpp"

namespace korvel::runner {
namespace {

constexpr std::string_view kPrefix = "korvel_temp_file_";
constexpr mode_t kScriptMode = 0700;
/// Each attempt takes a fresh timestamp, so clashes end at once unless the clock stands still.
constexpr int kMaxNameAttempts = 100;

std::uint64_t wall_clock_nanos() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
    return nanos < 0 ? 0 : static_cast<std::uint64_t>(nanos);
}

KorvelError failure(std::string_view what, int error_number) {
    return KorvelError::Runner{std::string(what) +
                               describe_system_error({error_number, std::system_category()})};
}

struct CreatedFile {
    UniqueFd fd;
    std::string path;
};

std::expected<CreatedFile, int> create_exclusively(std::string_view extension) {
    const std::string directory = temp_directory();
    int error_number = EEXIST;
    for (int attempt = 0; attempt < kMaxNameAttempts && error_number == EEXIST; ++attempt) {
        std::string path = temp_script_path(directory, wall_clock_nanos(), extension);
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kScriptMode);
        if (fd >= 0) {
            return CreatedFile{UniqueFd(fd), std::move(path)};
        }
        error_number = errno;
    }
    return std::unexpected(error_number);
}

/// Writes all of `bytes`; returns 0 or the error number. A large script goes out a few
/// megabytes at a time, so that a stop signal need not wait for all of it.
int write_all(int fd, std::string_view bytes) {
    constexpr std::size_t kChunk = 8 * 1024 * 1024;
    while (!bytes.empty()) {
        if (interrupt::pending_signal()) {
            return EINTR;
        }
        const ssize_t written = ::write(fd, bytes.data(), std::min(bytes.size(), kChunk));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

}  // namespace

TempRemover::~TempRemover() {
    if (!path_.empty()) {
        ::unlink(path_.c_str());
    }
}

std::string temp_directory() {
    const char* directory = std::getenv("TMPDIR");
    // An empty TMPDIR would put the script, which may hold secrets, in the working directory,
    // where a step archiving "." picks it up.
    if (directory == nullptr || *directory == '\0') {
        return "/tmp";
    }
    const std::filesystem::path path(directory);
    if (path.is_absolute()) {
        return directory;
    }
    // A relative one is made absolute: the interpreter would read "-x/..." as an option.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? "./" + path.string() : absolute.string();
}

std::string temp_script_path(std::string_view directory, std::uint64_t nanos,
                             std::string_view extension) {
    std::string path(directory);
    if (!path.empty() && !path.ends_with('/')) {
        path += '/';
    }
    path += kPrefix;
    path += std::to_string(nanos);
    path += extension;
    return path;
}

std::expected<TempScript, KorvelError> write_temp_script(std::string_view script,
                                                         std::string_view extension) {
    auto created = create_exclusively(extension);
    if (!created) {
        return std::unexpected(failure("Failed to write temp script file: ", created.error()));
    }
    // The file may hold secrets substituted into the script, so it never outlives a failure.
    TempScript temp{created->path, TempRemover(created->path)};
    // The creation mode was reduced by the umask; the interpreter may need every owner bit.
    if (::fchmod(created->fd.get(), kScriptMode) != 0) {
        return std::unexpected(failure("Failed to set permissions: ", errno));
    }
    int error_number = write_all(created->fd.get(), script);
    if (error_number == 0) {
        error_number = write_all(created->fd.get(), "\n");
    }
    if (error_number != 0) {
        return std::unexpected(failure("Failed to write temp script file: ", error_number));
    }
    return temp;
}

}  // namespace korvel::runner
