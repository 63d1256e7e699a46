/*
 * Holds a growable byte buffer in malloc'd memory so it can grow and shrink with realloc. room
 * returns writable space at the end and extend then counts what was written; moves leave the
 * source empty.
 */
#include "korvel/output_text.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace korvel {

OutputText::OutputText(std::string_view text) { append(text); }

OutputText::OutputText(OutputText&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

// Taking `other` by value swaps in its buffer, and the old one is freed when `other` is destroyed.
OutputText& OutputText::operator=(OutputText other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    return *this;
}

OutputText::~OutputText() { std::free(data_); }

char* OutputText::room(std::size_t count) {
    if (capacity_ - size_ < count) {
        // Capacity at least doubles: with capacity 100, size 90 and count 20, it grows to 200.
        const std::size_t wanted = std::max(size_ + count, 2 * capacity_);
        void* grown = std::realloc(data_, wanted);
        if (grown == nullptr) {
            throw std::bad_alloc();
        }
        data_ = static_cast<char*>(grown);
        capacity_ = wanted;
    }
    return data_ + size_;
}

void OutputText::append(std::string_view bytes) {
    if (!bytes.empty()) {
        std::memcpy(room(bytes.size()), bytes.data(), bytes.size());
        extend(bytes.size());
    }
}

void OutputText::drop_front(std::size_t count) {
    if (count == 0) {
        return;
    }
    std::memmove(data_, data_ + count, size_ - count);
    size_ -= count;
}

void OutputText::shrink() {
    if (size_ == 0) {
        std::free(std::exchange(data_, nullptr));
        capacity_ = 0;
        return;
    }
    // If the shrinking realloc fails, the larger block is kept.
    if (void* shrunk = std::realloc(data_, size_)) {
        data_ = static_cast<char*>(shrunk);
        capacity_ = size_;
    }
}

}  // namespace korvel
