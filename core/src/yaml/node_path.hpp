#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvel::yaml {

/// Where a node lies in the document: the keys and list positions that lead to it from the
/// root. Each level lives on the stack of the function reading that node and refers to its
/// parent, so descending costs nothing until an error needs the text.
class Path {
  public:
    /// The document root.
    Path() = default;

    /// The value under `key` of the mapping at this path; `key` must outlive the result.
    [[nodiscard]] Path key(std::string_view key) const { return Path(this, key, 0, false); }
    /// The element at `index` of the sequence at this path.
    [[nodiscard]] Path index(std::size_t index) const { return Path(this, {}, index, true); }

    /// "steps.build.timeout", "interpreters.node.args[1]"; empty for the root.
    [[nodiscard]] std::string text() const;

  private:
    Path(const Path* parent, std::string_view key, std::size_t index, bool is_index)
        : parent_(parent), key_(key), index_(index), is_index_(is_index) {}

    const Path* parent_ = nullptr;
    std::string_view key_;
    std::size_t index_ = 0;
    bool is_index_ = false;
};

}  // namespace korvel::yaml
