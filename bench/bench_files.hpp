#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace korvel::bench {

/// A fresh directory under the system's temporary directory, removed with all it holds when
/// dropped, so that generated chains and scripts never outlive a benchmark.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

    /// Writes `text` to the file `name` in this directory and returns the file's path.
    [[nodiscard]] std::string write(std::string_view name, std::string_view text) const;

  private:
    std::filesystem::path path_;
};

}  // namespace korvel::bench
