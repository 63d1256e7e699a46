#include "korvel/yaml_value.hpp"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "decimal_text.hpp"

namespace korvel {
namespace {

using CodePtr = std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)>;
using MatchDataPtr = std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)>;

/// The characters that quoted text escapes. PCRE2's Unicode tables classify the combining
/// marks (general category M), which spares us a table of our own that would need updating.
const pcre2_code& escaped_characters() {
    static const CodePtr code = [] {
        constexpr std::string_view pattern = R"(["\\\p{Cc}\p{M}])";
        int error_code = 0;
        PCRE2_SIZE error_offset = 0;
        CodePtr compiled(
            pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                          PCRE2_UTF | PCRE2_MATCH_INVALID_UTF, &error_code, &error_offset, nullptr),
            &pcre2_code_free);
        if (!compiled) {
            // A constant pattern: this fails only with a PCRE2 built without Unicode support.
            std::abort();
        }
        return compiled;
    }();
    return *code;
}

/// The code point of one well-formed UTF-8 sequence.
char32_t decode(std::string_view sequence) {
    const auto byte = [&](std::size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(sequence[i]));
    };
    switch (sequence.size()) {
        case 1:
            return byte(0);
        case 2:
            return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
        case 3:
            return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
        default:
            return (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 |
                   (byte(3) & 0x3F);
    }
}

std::string escape(std::string_view character) {
    const char32_t code_point = decode(character);
    switch (code_point) {
        case U'"':
            return "\\\"";
        case U'\\':
            return "\\\\";
        case U'\n':
            return "\\n";
        case U'\r':
            return "\\r";
        case U'\t':
            return "\\t";
        case U'\0':
            return "\\0";
        default:
            break;
    }
    char hex[16];
    const auto written =
        std::to_chars(hex, hex + sizeof hex, static_cast<std::uint32_t>(code_point), 16);
    return "\\u{" + std::string(hex, written.ptr) + "}";
}

std::string key_text(const YamlValue& key) {
    if (const auto* text = std::get_if<std::string>(&key.kind)) {
        return quoted_text(*text);
    }
    if (const auto* flag = std::get_if<bool>(&key.kind)) {
        return *flag ? "true" : "false";
    }
    if (const auto* number = std::get_if<YamlNumber>(&key.kind)) {
        return number_text(*number);
    }
    return debug_form(key);
}

std::string debug_of(const YamlNull&) { return "Null"; }
std::string debug_of(bool flag) { return flag ? "Bool(true)" : "Bool(false)"; }
std::string debug_of(const YamlNumber& number) { return "Number(" + number_text(number) + ")"; }
std::string debug_of(const std::string& text) { return "String(" + quoted_text(text) + ")"; }

std::string debug_of(const YamlSequence& items) {
    std::string text = "Sequence [";
    for (std::size_t i = 0; i < items.size(); ++i) {
        text += i == 0 ? "" : ", ";
        text += debug_form(items[i]);
    }
    return text + "]";
}

std::string debug_of(const YamlMapping& entries) {
    std::string text = "Mapping {";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        text += i == 0 ? "" : ", ";
        text += key_text(entries[i].key) + ": " + debug_form(entries[i].value);
    }
    return text + "}";
}

std::string debug_of(const YamlTagged& tagged) {
    return "TaggedValue { tag: !" + tagged.tag + ", value: " + debug_form(*tagged.value) + " }";
}

}  // namespace

std::string debug_form(const YamlValue& value) {
    return std::visit([](const auto& kind) { return debug_of(kind); }, value.kind);
}

std::string quoted_text(std::string_view text) {
    const pcre2_code& pattern = escaped_characters();
    const MatchDataPtr match(pcre2_match_data_create_from_pattern(&pattern, nullptr),
                             &pcre2_match_data_free);
    const auto subject = reinterpret_cast<PCRE2_SPTR>(text.data());
    std::string quoted = "\"";
    std::size_t copied = 0;
    while (pcre2_match(&pattern, subject, text.size(), copied, 0, match.get(), nullptr) > 0) {
        const PCRE2_SIZE* bounds = pcre2_get_ovector_pointer(match.get());
        quoted.append(text, copied, bounds[0] - copied);
        quoted += escape(text.substr(bounds[0], bounds[1] - bounds[0]));
        copied = bounds[1];
    }
    quoted.append(text, copied);
    return quoted + "\"";
}

std::string number_text(const YamlNumber& number) {
    if (const auto* natural = std::get_if<std::uint64_t>(&number)) {
        return std::to_string(*natural);
    }
    if (const auto* negative = std::get_if<std::int64_t>(&number)) {
        return std::to_string(*negative);
    }
    return debug_decimal(std::get<double>(number));
}

}  // namespace korvel
