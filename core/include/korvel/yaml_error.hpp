#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace korvel {

/// A place in the chain file, counted from line 1, column 1.
struct Mark {
    std::size_t line = 1;
    std::size_t column = 1;
    friend bool operator==(const Mark&, const Mark&) = default;
};

/// Why a chain document could not be read. Shape errors carry the dotted key path of the
/// node that failed and its position; syntax and whole-document errors carry the message alone.
struct YamlError {
    std::string path;
    std::string message;
    std::optional<Mark> mark;

    /// "{path}: {message} at line L column C"; the path part is left out for the root, the
    /// position part when it is absent or at line 1 column 1.
    [[nodiscard]] std::string text() const;
};

}  // namespace korvel
