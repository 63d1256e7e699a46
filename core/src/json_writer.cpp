/*
 * Streams JSON through a fixed buffer to an output stream, or, in a checking writer, only checks
 * that each key and text is valid UTF-8. Every value writer first calls start_value, which uses
 * the stack of open containers and the after-key flag to place commas, line breaks and
 * indentation. Texts are escaped by skipping runs of plain bytes eight at a time and writing
 * escapes straight into the buffer. Once the stream fails, every later put is dropped.
 */
#include "json_writer.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "korvel/utf8.hpp"

namespace korvel {
namespace {

constexpr std::size_t kBufferSize = std::size_t{1} << 20;
/// The longest escape: \u00XX.
constexpr std::size_t kLongestEscape = 6;
// 64 spaces; deeper indentation is written in pieces, so a width of 80 goes out as 64 then 16.
constexpr std::string_view kIndentation =
    "                                                                ";

constexpr std::uint64_t kEveryByte = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x8080808080808080;

/// Whether some byte of `word` is below `limit` (at most 0x80).
constexpr bool has_byte_below(std::uint64_t word, std::uint8_t limit) {
    // Subtracting `limit` from each byte sets the high bit of a smaller byte, and `& ~word` drops
    // bytes whose high bit was already set, as those are at least 0x80.
    return ((word - kEveryByte * limit) & ~word & kHighBits) != 0;
}

constexpr bool has_byte(std::uint64_t word, char byte) {
    // XOR turns each byte equal to `byte` into zero, which is the only value below 1.
    return has_byte_below(word ^ (kEveryByte * static_cast<std::uint8_t>(byte)), 1);
}

constexpr bool needs_escape(char byte) {
    return static_cast<unsigned char>(byte) < 0x20 || byte == '"' || byte == '\\';
}

/// How many bytes `text` starts with that pass unescaped, taken eight at a time.
std::size_t plain_prefix(std::string_view text) {
    std::size_t at = 0;
    // A word holding a byte to escape stops this loop at that word's start; the byte loop then
    // finds the exact position and also handles a tail shorter than eight bytes.
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + at, sizeof word);
        if (has_byte_below(word, 0x20) || has_byte(word, '"') || has_byte(word, '\\')) {
            break;
        }
    }
    while (at < text.size() && !needs_escape(text[at])) {
        ++at;
    }
    return at;
}

/// Writes the escape of `byte` at `to`; returns its length.
std::size_t write_escape(char byte, char* to) {
    char named = 0;
    switch (byte) {
        case '"': named = '"'; break;
        case '\\': named = '\\'; break;
        case '\b': named = 'b'; break;
        case '\f': named = 'f'; break;
        case '\n': named = 'n'; break;
        case '\r': named = 'r'; break;
        case '\t': named = 't'; break;
        default: break;
    }
    to[0] = '\\';
    if (named != 0) {
        to[1] = named;
        return 2;
    }
    constexpr std::string_view kHex = "0123456789abcdef";
    const auto code = static_cast<unsigned char>(byte);
    std::memcpy(to + 1, "u00", 3);
    to[4] = kHex[code >> 4];
    to[5] = kHex[code & 0xF];
    return kLongestEscape;
}

std::string hex_byte(char byte) {
    constexpr std::string_view kHex = "0123456789ABCDEF";
    const auto code = static_cast<unsigned char>(byte);
    return {kHex[code >> 4], kHex[code & 0xF]};
}

}  // namespace

// A checking writer has no buffer and a null stream, so put and flush return before touching
// either.
JsonWriter::JsonWriter(std::ostream& out) : out_(&out), buffer_(new char[kBufferSize]) {}

JsonWriter JsonWriter::checking() { return JsonWriter(); }

void JsonWriter::begin_object() {
    start_value();
    put('{');
    open_.push_back(false);
}

void JsonWriter::end_object() { end_container('}'); }

void JsonWriter::begin_array() {
    start_value();
    put('[');
    open_.push_back(false);
}

void JsonWriter::end_array() { end_container(']'); }

void JsonWriter::key(std::string_view name) {
    start_value();
    put_text(name);
    put(": ");
    after_key_ = true;
}

void JsonWriter::text(std::string_view value) {
    start_value();
    put_text(value);
}

void JsonWriter::number(std::uint64_t value) {
    start_value();
    std::array<char, 24> digits;
    const auto end = std::to_chars(digits.begin(), digits.end(), value).ptr;
    put(std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())));
}

void JsonWriter::number(std::int64_t value) {
    start_value();
    std::array<char, 24> digits;
    const auto end = std::to_chars(digits.begin(), digits.end(), value).ptr;
    put(std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())));
}

void JsonWriter::null() {
    start_value();
    put("null");
}

void JsonWriter::flush() {
    if (out_ == nullptr || failed_ || used_ == 0) {
        return;
    }
    out_->write(buffer_.get(), static_cast<std::streamsize>(used_));
    used_ = 0;
    failed_ = !*out_;
}

void JsonWriter::start_value() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (open_.empty()) {
        return;
    }
    // The first member of a container gets only a line break, later ones a comma first.
    put(open_.back() ? ",\n" : "\n");
    open_.back() = true;
    indent();
}

void JsonWriter::indent() {
    for (std::size_t width = 2 * open_.size(); width > 0;) {
        const std::size_t part = std::min(width, kIndentation.size());
        put(kIndentation.substr(0, part));
        width -= part;
    }
}

// A container that never got a member closes right after its opening bracket, as "{}" or "[]".
void JsonWriter::end_container(char close) {
    const bool had_members = open_.back();
    open_.pop_back();
    if (had_members) {
        put('\n');
        indent();
    }
    put(close);
}

void JsonWriter::put_text(std::string_view value) {
    if (out_ == nullptr) {
        check(value);
        return;
    }
    put('"');
    put_escaped(value);
    put('"');
}

void JsonWriter::put_escaped(std::string_view value) {
    while (!value.empty() && !failed_) {
        const std::size_t plain = plain_prefix(value);
        put(value.substr(0, plain));
        value.remove_prefix(plain);
        // Runs of bytes to escape, such as control characters, go straight into the buffer.
        while (!value.empty() && needs_escape(value.front()) && reserve(kLongestEscape)) {
            used_ += write_escape(value.front(), buffer_.get() + used_);
            value.remove_prefix(1);
        }
    }
}

void JsonWriter::put(std::string_view bytes) {
    if (out_ == nullptr || failed_) {
        return;
    }
    // Such a piece cannot fit even in an empty buffer; flushing first keeps the output in order.
    if (bytes.size() >= kBufferSize) {
        // A text longer than the buffer goes out directly instead of through it.
        flush();
        if (!failed_) {
            out_->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            failed_ = !*out_;
        }
        return;
    }
    if (reserve(bytes.size())) {
        std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
        used_ += bytes.size();
    }
}

void JsonWriter::put(char byte) { put(std::string_view(&byte, 1)); }

bool JsonWriter::reserve(std::size_t size) {
    if (kBufferSize - used_ < size) {
        flush();
    }
    return !failed_;
}

void JsonWriter::check(std::string_view value) {
    if (fault_) {
        return;
    }
    const std::size_t at = utf8::first_fault(value);
    // first_fault returning the length means the text ends inside a sequence, so its last byte is
    // reported; npos means the text is valid.
    if (at == value.size()) {
        fault_ = "incomplete UTF-8 string; last byte: 0x" + hex_byte(value.back());
    } else if (at != std::string_view::npos) {
        fault_ = "invalid UTF-8 byte at index " + std::to_string(at) + ": 0x" + hex_byte(value[at]);
    }
}

}  // namespace korvel
