#pragma once

#include <streambuf>
#include <vector>

namespace korvel {

/// The buffer behind korvel's standard output. A write waits as long as the descriptor is not
/// ready, as a non-blocking pipe left by a parent often is, but ends at a stop signal: past
/// that, writes fail with EINTR, and what was printed is cut short. A failed write leaves its
/// `errno` for the caller to report.
class StandardOutputBuffer : public std::streambuf {
  public:
    explicit StandardOutputBuffer(int fd);
    ~StandardOutputBuffer() override;
    StandardOutputBuffer(const StandardOutputBuffer&) = delete;
    StandardOutputBuffer& operator=(const StandardOutputBuffer&) = delete;

  protected:
    int_type overflow(int_type next) override;
    std::streamsize xsputn(const char* text, std::streamsize size) override;
    int sync() override;

  private:
    /// Writes everything buffered; false once a write has failed.
    bool drain();
    /// Writes `size` bytes of `data`, waiting while the descriptor is not ready.
    bool write_all(const char* data, std::size_t size);

    int fd_;
    std::vector<char> buffer_;
    bool failed_ = false;
};

}  // namespace korvel
