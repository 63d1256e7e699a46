#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace korvel {

/// A script's output, from the pipe to the result document in one block of memory. The block
/// grows with `realloc`, which moves a large block's pages instead of copying its bytes, so
/// growing never holds the output twice; everything later (decoding, removing matched text,
/// trimming) works where the bytes lie.
class OutputText {
  public:
    OutputText() = default;
    /// A copy of `text`.
    OutputText(std::string_view text);
    OutputText(const char* text) : OutputText(std::string_view(text)) {}
    OutputText(const std::string& text) : OutputText(std::string_view(text)) {}
    OutputText(const OutputText& other) : OutputText(other.view()) {}
    OutputText(OutputText&& other) noexcept;
    OutputText& operator=(OutputText other) noexcept;
    ~OutputText();

    [[nodiscard]] std::string_view view() const { return {data_, size_}; }
    operator std::string_view() const { return view(); }
    [[nodiscard]] char* data() { return data_; }
    [[nodiscard]] std::size_t size() const { return size_; }
    [[nodiscard]] bool empty() const { return size_ == 0; }

    /// Room for at least `count` more bytes after the text, to be filled and then kept by
    /// `extend`. Throws `std::bad_alloc` when the memory cannot be had.
    [[nodiscard]] char* room(std::size_t count);
    /// Keeps `count` bytes written into the room.
    void extend(std::size_t count) { size_ += count; }
    void append(std::string_view bytes);
    /// Keeps the first `count` bytes.
    void truncate(std::size_t count) { size_ = count; }
    /// Drops the first `count` bytes, moving the rest down.
    void drop_front(std::size_t count);
    /// Gives back the room beyond the text; only worth it for a short one.
    void shrink();

    friend bool operator==(const OutputText& text, std::string_view other) {
        return text.view() == other;
    }
    friend std::ostream& operator<<(std::ostream& out, const OutputText& text) {
        return out << text.view();
    }

  private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace korvel
