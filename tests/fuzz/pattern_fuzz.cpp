// Arbitrary pattern text: compiled, then searched for in a fixed text of mixed scripts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "korvel/pattern.hpp"
#include "korvel/utf8.hpp"

namespace {

constexpr std::string_view kSubject =
    "version=1.4.2 build 0042\n"
    "Größe: 12 Ä ß ǅ İ ı ſ K Å\r\n"
    "日本語のテキスト ١٢٣ ٤٥ 𝟘𝟙 😀 tab\there  spaces\n"
    "email: dev@example.org; path=/usr/local/bin; ok\n"
    "\n"
    "_word_ a-b a_b ABC abc 123abc\n";

bool is_whole_characters(korvel::Span span) {
    return span.begin <= span.end && span.end <= kSubject.size() &&
           korvel::utf8::is_valid(kSubject.substr(span.begin, span.end - span.begin));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view pattern_text(reinterpret_cast<const char*>(data), size);
    // Patterns come from a chain file, which is UTF-8 by the time a pattern is compiled.
    if (!korvel::utf8::is_valid(pattern_text)) {
        return -1;
    }
    auto pattern = korvel::Pattern::compile(pattern_text);
    if (!pattern) {
        return 0;
    }
    auto matches = pattern->find_all(kSubject);
    if (!matches) {
        return 0;
    }
    for (const korvel::Match& match : *matches) {
        if (match.groups.size() != pattern->capture_count() + 1) {
            std::abort();
        }
        // Every group that took part must be a whole run of characters inside the subject.
        for (const auto& group : match.groups) {
            if (group && !is_whole_characters(*group)) {
                std::abort();
            }
        }
    }
    return 0;
}
