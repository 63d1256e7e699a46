#include "step/placeholder.hpp"

#include "korvel/pattern.hpp"

namespace korvel {
namespace {

constexpr std::string_view kOpening = "{{";

/// Whether a placeholder may start at `at`, an opening "{{", judged from the byte after it: a
/// placeholder goes on with white space or "inputs.", and most "{{" in scripts (templates,
/// runs of braces) fail that at once, without a search.
bool may_start_placeholder(std::string_view script, std::size_t at) {
    const std::size_t next = at + kOpening.size();
    if (next >= script.size()) {
        return false;
    }
    const auto byte = static_cast<unsigned char>(script[next]);
    // Bytes from 0x80 on may begin white space beyond ASCII; the search decides those.
    return byte >= 0x80 || byte == 'i' || byte == ' ' || (byte >= '\t' && byte <= '\r');
}

const Pattern& placeholder_pattern() {
    static const Pattern pattern = *Pattern::compile(R"(\{\{\s*inputs\.(\w+)\s*\}\})");
    return pattern;
}

}  // namespace

std::expected<std::vector<Placeholder>, std::string> find_placeholders(std::string_view script) {
    std::vector<Placeholder> placeholders;
    // Each attempt starts at an opening "{{" and reads on only over white space, "inputs." and a
    // name, none of which holds a "{": every byte is read at most twice, so the scan needs no
    // time budget, however large the script or however long korvel was paused.
    std::size_t at = script.find(kOpening);
    while (at != std::string_view::npos) {
        if (!may_start_placeholder(script, at)) {
            at = script.find(kOpening, at + 1);
            continue;
        }
        const auto match = placeholder_pattern().match_at(script, at);
        if (!match) {
            return std::unexpected(match.error());
        }
        if (!*match) {
            at = script.find(kOpening, at + 1);
            continue;
        }
        const Span whole = (*match)->whole();
        const Span name = *(*match)->groups[1];
        placeholders.push_back(
            {whole.begin, whole.end, script.substr(name.begin, name.end - name.begin)});
        at = script.find(kOpening, whole.end);
    }
    return placeholders;
}

}  // namespace korvel
