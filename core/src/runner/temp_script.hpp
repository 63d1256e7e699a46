#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>

#include "korvel/errors.hpp"
#include "korvel/runner.hpp"

namespace korvel::runner {

/// Deletes the file at the path it holds when it goes out of scope; failures are ignored. A
/// moved-from remover deletes nothing.
class TempRemover {
  public:
    explicit TempRemover(std::string path) : path_(std::move(path)) {}
    TempRemover(TempRemover&& other) noexcept : path_(std::exchange(other.path_, {})) {}
    TempRemover& operator=(TempRemover&&) = delete;
    ~TempRemover();

  private:
    std::string path_;
};

/// The script file of one run and the guard that deletes it.
struct TempScript {
    std::string path;
    TempRemover remover;
};

/// Where script files go: `TMPDIR` made absolute (against the working directory) when it is set
/// and not empty, otherwise "/tmp".
[[nodiscard]] std::string temp_directory();

/// "korvel_temp_file_" + `nanos` + `extension`, joined to `directory` with one "/" unless the
/// directory is empty or already ends in "/".
[[nodiscard]] std::string temp_script_path(std::string_view directory, std::uint64_t nanos,
                                           std::string_view extension);

/// Creates a new file in `temp_directory()` named after the wall clock, mode 0700, holding
/// `script` and one line feed. A name that exists already is never reused: another timestamp is
/// taken. Fails with `Runner` "Failed to write temp script file: ..." or "Failed to set
/// permissions: ..."; the file is deleted again when that happens after its creation.
[[nodiscard]] std::expected<TempScript, KorvelError> write_temp_script(std::string_view script,
                                                                       std::string_view extension);

}  // namespace korvel::runner
