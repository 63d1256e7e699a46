#pragma once

namespace korvel {

/// Which of the standard descriptors were closed when korvel started.
struct ClosedStandardDescriptors {
    bool input = false;
    bool output = false;
    bool error = false;
};

/// Opens /dev/null onto each of descriptors 0, 1 and 2 that is closed, so that no file or pipe
/// korvel opens later takes that number and receives what was meant for the standard stream.
/// Standard input is opened write-only and the two outputs read-only: using them still fails
/// with EBADF, as it did while they were closed, in korvel and in every step it starts. Call
/// first thing in `main`, before anything opens a descriptor. Returns which ones were closed.
ClosedStandardDescriptors reserve_standard_descriptors();

}  // namespace korvel
