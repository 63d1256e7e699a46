#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvel::testing {

/// A fresh directory under TMPDIR (or /tmp), removed with everything in it when dropped. Tests
/// often point TMPDIR at one of these; a later one then nests inside it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    [[nodiscard]] const std::string& path() const { return path_; }

    /// Writes `text` to the file `name` in this directory and returns the file's path.
    [[nodiscard]] std::string write(std::string_view name, std::string_view text) const;

    /// The names of the entries in the directory, sorted.
    [[nodiscard]] std::vector<std::string> entries() const;

  private:
    std::string path_;
};

}  // namespace korvel::testing
