#pragma once

#include <expected>
#include <string>
#include <unordered_map>

#include "korvel/pattern.hpp"

namespace korvel {

/// Compiled patterns by their text, so that a chain whose steps share output patterns compiles
/// (and JIT-compiles, on the first search) each distinct one once. Entries live as long as the
/// cache; references to them stay valid while it grows. Filling the cache changes no answer it
/// gives, so a const cache fills too: a caller that keeps none passes a temporary.
class PatternCache {
  public:
    /// The outcome of `Pattern::compile(source)`, compiled on the first request for `source`.
    [[nodiscard]] const std::expected<Pattern, std::string>& compiled(
        const std::string& source) const;

  private:
    mutable std::unordered_map<std::string, std::expected<Pattern, std::string>> compiled_;
};

}  // namespace korvel
