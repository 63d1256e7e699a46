#include "step/placeholder.hpp"

#include <optional>

#include "korvel/pattern.hpp"

namespace korvel {
namespace {

constexpr std::string_view kOpening = "{{";

constexpr std::string_view kInputsPrefix = "inputs.";

bool is_ascii_white_space(unsigned char byte) {
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

bool is_ascii_word(unsigned char byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= '0' && byte <= '9') || byte == '_';
}

/// What reading a placeholder at an opening "{{" by its ASCII form found.
struct AsciiReading {
    enum class Outcome { Found, NotAPlaceholder, Undecided } outcome;
    Placeholder found{};
};

/// Reads the placeholder that may start at `at`, an opening "{{", as `placeholder_pattern`
/// matches it, while every byte it has to judge is ASCII. Its white space and word characters
/// are Unicode's, but their ASCII members are exactly the ones tested here; at a byte from 0x80
/// on, where one of them could go on, the answer is left to the pattern. The pattern's sets
/// never overlap where they meet, so reading them greedily finds its match or none.
AsciiReading read_ascii_placeholder(std::string_view script, std::size_t at) {
    using enum AsciiReading::Outcome;
    std::size_t next = at + kOpening.size();
    // Skips white space; false where a byte beyond ASCII could be more of it.
    const auto skip_white_space = [&] {
        while (next < script.size() &&
               is_ascii_white_space(static_cast<unsigned char>(script[next]))) {
            ++next;
        }
        return next == script.size() || static_cast<unsigned char>(script[next]) < 0x80;
    };
    if (!skip_white_space()) {
        return {Undecided};
    }
    if (!script.substr(next).starts_with(kInputsPrefix)) {
        return {NotAPlaceholder};
    }
    next += kInputsPrefix.size();
    const std::size_t name_begin = next;
    while (next < script.size() && is_ascii_word(static_cast<unsigned char>(script[next]))) {
        ++next;
    }
    const std::size_t name_end = next;
    if (!skip_white_space()) {
        return {Undecided};
    }
    if (name_end == name_begin || !script.substr(next).starts_with("}}")) {
        return {NotAPlaceholder};
    }
    return {Found, {at, next + 2, script.substr(name_begin, name_end - name_begin)}};
}

const Pattern& placeholder_pattern() {
    static const Pattern pattern = *Pattern::compile(R"(\{\{\s*inputs\.(\w+)\s*\}\})");
    return pattern;
}

/// The placeholder that starts at `at`, an opening "{{", or no value.
std::expected<std::optional<Placeholder>, std::string> placeholder_at(std::string_view script,
                                                                      std::size_t at) {
    const AsciiReading reading = read_ascii_placeholder(script, at);
    if (reading.outcome != AsciiReading::Outcome::Undecided) {
        return reading.outcome == AsciiReading::Outcome::Found
                   ? std::optional<Placeholder>(reading.found)
                   : std::nullopt;
    }
    const auto match = placeholder_pattern().match_at(script, at);
    if (!match) {
        return std::unexpected(match.error());
    }
    if (!*match) {
        return std::nullopt;
    }
    const Span whole = (*match)->whole();
    const Span name = *(*match)->groups[1];
    return Placeholder{whole.begin, whole.end, script.substr(name.begin, name.end - name.begin)};
}

}  // namespace

std::expected<std::vector<Placeholder>, std::string> find_placeholders(std::string_view script) {
    std::vector<Placeholder> placeholders;
    // Each attempt starts at an opening "{{" and reads on only over white space, "inputs." and a
    // name, none of which holds a "{": every byte is read at most twice, so the scan needs no
    // time budget, however large the script or however long korvel was paused.
    std::size_t at = script.find(kOpening);
    while (at != std::string_view::npos) {
        const auto found = placeholder_at(script, at);
        if (!found) {
            return std::unexpected(found.error());
        }
        if (!*found) {
            at = script.find(kOpening, at + 1);
            continue;
        }
        placeholders.push_back(**found);
        at = script.find(kOpening, (*found)->end);
    }
    return placeholders;
}

}  // namespace korvel
