#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvel::testing {

/// A fresh directory under /tmp, removed with everything in it when dropped. Not under TMPDIR:
/// tests point TMPDIR at these directories.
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
