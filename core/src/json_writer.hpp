#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

/// Writes JSON as it is produced, in the pretty layout of the result document: two-space
/// indentation, "key": value, "{}" and "[]" for empty containers, text escaped only where JSON
/// requires (quote, backslash, control characters) and otherwise passed through as UTF-8.
/// Nothing is held but a buffer of about 1 MiB, so a large text is written as it is escaped.
///
/// A checking writer writes nothing: it finds the first text that is not valid UTF-8, so that a
/// document can be refused before any of it is printed.
class JsonWriter {
  public:
    /// A writer to `out`. Once `out` fails, the rest is dropped; `out` keeps the failure.
    explicit JsonWriter(std::ostream& out);
    /// A writer that only checks the texts.
    [[nodiscard]] static JsonWriter checking();

    void begin_object();
    void end_object();
    void begin_array();
    void end_array();
    /// The name of the next member of the open object.
    void key(std::string_view name);
    void text(std::string_view value);
    void number(std::uint64_t value);
    void number(std::int64_t value);
    void null();

    /// Hands what is buffered to the stream.
    void flush();
    /// For a checking writer, the fault of the first text that is not valid UTF-8, worded as
    /// the document's error reports it.
    [[nodiscard]] const std::optional<std::string>& fault() const { return fault_; }

  private:
    JsonWriter() = default;

    /// The line break and indentation before a value, unless it follows its key.
    void start_value();
    void indent();
    void end_container(char close);
    void put_text(std::string_view value);
    void put_escaped(std::string_view value);
    void put(std::string_view bytes);
    void put(char byte);
    /// Makes room for `size` bytes in the buffer; false once the stream has failed.
    bool reserve(std::size_t size);
    void check(std::string_view value);

    std::ostream* out_ = nullptr;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    bool failed_ = false;
    /// For each open container, whether it has a member yet.
    std::vector<bool> open_;
    bool after_key_ = false;
    std::optional<std::string> fault_;
};

}  // namespace korvel
