// Arbitrary step output captured by arbitrary patterns. The input holds up to four patterns, one
// per line, then an empty line, then the output.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "korvel/step.hpp"
#include "korvel/utf8.hpp"

namespace {

constexpr std::size_t kMostPatterns = 4;

void require_utf8(std::string_view text) {
    if (!korvel::utf8::is_valid(text)) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    // Patterns come from a chain file and output through lossy decoding: both are UTF-8.
    if (!korvel::utf8::is_valid(input)) {
        return -1;
    }
    korvel::Step step;
    for (std::size_t end = input.find('\n'); end != std::string_view::npos && end != 0;
         end = input.find('\n')) {
        if (step.outputs.size() == kMostPatterns) {
            return -1;
        }
        const std::string name = "o" + std::to_string(step.outputs.size());
        step.outputs.insert_or_replace(name, korvel::Output{std::string(input.substr(0, end))});
        input.remove_prefix(end + 1);
    }
    // Past the patterns comes the empty line, unless the input ended first.
    korvel::OutputText stdout_text(input.substr(input.starts_with('\n') ? 1 : 0));
    const std::size_t size_before = stdout_text.size();

    auto captured = step.extract_outputs(stdout_text);
    // What is left is recorded as the step's output, so it must stay whole characters.
    require_utf8(stdout_text);
    if (stdout_text.size() > size_before) {
        std::abort();
    }
    if (captured) {
        for (const auto& [name, value] : *captured) {
            require_utf8(value);
        }
    } else {
        require_utf8(captured.error().text());
    }
    return 0;
}
