// Arbitrary bytes as a child's standard output and standard error, decoded and filtered.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "korvel/runner.hpp"
#include "korvel/utf8.hpp"
#include "runner/process_result.hpp"

namespace {

/// What the result document will carry must be UTF-8 without surrounding white space.
void check_text(const std::optional<korvel::OutputText>& text) {
    if (!text) {
        return;
    }
    if (text->empty() || !korvel::utf8::is_valid(*text) ||
        korvel::utf8::trim_white_space(*text).size() != text->size()) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    korvel::ChildExit exit;
    if (provider.ConsumeBool()) {
        exit.signal = provider.ConsumeIntegralInRange(1, 64);
    } else {
        exit.exit_status = provider.ConsumeIntegralInRange(0, 255);
    }
    std::string stdout_bytes = provider.ConsumeRandomLengthString();
    std::string stderr_bytes = provider.ConsumeRemainingBytesAsString();
    const std::string stdout_copy = stdout_bytes;
    const korvel::RunOutcome outcome =
        korvel::runner::process_result(exit, std::move(stdout_bytes), std::move(stderr_bytes));
    check_text(outcome.stdout);
    check_text(outcome.stderr);
    if ((outcome.exit_code == -1) != (exit.signal != 0)) {
        std::abort();
    }
    // Output that already is UTF-8 is only trimmed, never changed.
    if (korvel::utf8::is_valid(stdout_copy)) {
        const std::string_view expected = korvel::utf8::trim_white_space(stdout_copy);
        if (outcome.stdout.value_or("") != expected) {
            std::abort();
        }
    }
    return 0;
}
