#include "pattern/character_sets.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <utility>

#include "pattern/concat.hpp"

namespace korvel::pattern_engine {
namespace {

/// Long general category names, written loosely (lower case, no separators), and the short
/// names PCRE2 knows them by.
constexpr std::array<std::pair<std::string_view, std::string_view>, 42> category_names = {{
    {"other", "C"},
    {"control", "Cc"},
    {"cntrl", "Cc"},
    {"format", "Cf"},
    {"unassigned", "Cn"},
    {"privateuse", "Co"},
    {"surrogate", "Cs"},
    {"letter", "L"},
    {"casedletter", "L&"},
    {"lowercaseletter", "Ll"},
    {"modifierletter", "Lm"},
    {"otherletter", "Lo"},
    {"titlecaseletter", "Lt"},
    {"uppercaseletter", "Lu"},
    {"mark", "M"},
    {"combiningmark", "M"},
    {"spacingmark", "Mc"},
    {"enclosingmark", "Me"},
    {"nonspacingmark", "Mn"},
    {"number", "N"},
    {"decimalnumber", "Nd"},
    {"digit", "Nd"},
    {"letternumber", "Nl"},
    {"othernumber", "No"},
    {"punctuation", "P"},
    {"punct", "P"},
    {"connectorpunctuation", "Pc"},
    {"dashpunctuation", "Pd"},
    {"closepunctuation", "Pe"},
    {"finalpunctuation", "Pf"},
    {"initialpunctuation", "Pi"},
    {"otherpunctuation", "Po"},
    {"openpunctuation", "Ps"},
    {"symbol", "S"},
    {"currencysymbol", "Sc"},
    {"modifiersymbol", "Sk"},
    {"mathsymbol", "Sm"},
    {"othersymbol", "So"},
    {"separator", "Z"},
    {"lineseparator", "Zl"},
    {"paragraphseparator", "Zp"},
    {"spaceseparator", "Zs"},
}};

struct PosixClass {
    std::string_view name;
    std::vector<CodePointRange> ranges;
};

const std::vector<PosixClass>& posix_classes() {
    static const std::vector<PosixClass> classes = {
        {"alnum", {{'0', '9'}, {'A', 'Z'}, {'a', 'z'}}},
        {"alpha", {{'A', 'Z'}, {'a', 'z'}}},
        {"ascii", {{0x00, 0x7F}}},
        {"blank", {{'\t', '\t'}, {' ', ' '}}},
        {"cntrl", {{0x00, 0x1F}, {0x7F, 0x7F}}},
        {"digit", {{'0', '9'}}},
        {"graph", {{'!', '~'}}},
        {"lower", {{'a', 'z'}}},
        {"print", {{' ', '~'}}},
        {"punct", {{'!', '/'}, {':', '@'}, {'[', '`'}, {'{', '~'}}},
        {"space", {{'\t', '\r'}, {' ', ' '}}},
        {"upper", {{'A', 'Z'}}},
        {"word", {{'0', '9'}, {'A', 'Z'}, {'_', '_'}, {'a', 'z'}}},
        {"xdigit", {{'0', '9'}, {'A', 'F'}, {'a', 'f'}}},
    };
    return classes;
}

std::string loose_name(std::string_view name) {
    std::string loose;
    for (const char c : name) {
        if (c != '_' && c != '-' && c != ' ') {
            loose += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return loose;
}

std::string pcre2_property_name(std::string_view name) {
    const std::string loose = loose_name(name);
    const auto known = std::ranges::find(category_names, loose,
                                         &std::pair<std::string_view, std::string_view>::first);
    return known != category_names.end() ? std::string(known->second) : std::string(name);
}

}  // namespace

std::string code_point_text(char32_t code_point) {
    if (code_point < 0x80 && std::isalnum(static_cast<int>(code_point))) {
        return std::string(1, static_cast<char>(code_point));
    }
    if (code_point < 0x80 && std::ispunct(static_cast<int>(code_point))) {
        return std::string{'\\', static_cast<char>(code_point)};
    }
    static constexpr std::string_view digits = "0123456789ABCDEF";
    std::string hex;
    do {
        hex.insert(hex.begin(), digits[code_point % 16]);
        code_point /= 16;
    } while (code_point != 0);
    return concat({"\\x{", hex, "}"});
}

std::string class_items(PerlClass perl_class) {
    switch (perl_class) {
        case PerlClass::Digit:
            return "\\p{Nd}";
        case PerlClass::NotDigit:
            return "\\P{Nd}";
        case PerlClass::Space:
            return "\\p{White_Space}";
        case PerlClass::NotSpace:
            return "\\P{White_Space}";
        case PerlClass::Word:
        case PerlClass::NotWord:
            break;
    }
    return std::string(word_properties);
}

std::string standalone_class(PerlClass perl_class) {
    switch (perl_class) {
        case PerlClass::Word:
            return concat({"[", word_properties, "]"});
        case PerlClass::NotWord:
            return concat({"[^", word_properties, "]"});
        default:
            return class_items(perl_class);
    }
}

std::string property_text(const Property& property) {
    std::string_view name = property.name;
    const bool caret = name.starts_with('^');
    if (caret) {
        name.remove_prefix(1);
    }
    return concat(
        {property.negated ? "\\P{" : "\\p{", caret ? "^" : "", pcre2_property_name(name), "}"});
}

std::optional<std::vector<CodePointRange>> posix_class(std::string_view name) {
    const auto& classes = posix_classes();
    const auto known = std::ranges::find(classes, name, &PosixClass::name);
    if (known == classes.end()) {
        return std::nullopt;
    }
    return known->ranges;
}

std::vector<CodePointRange> complement(const std::vector<CodePointRange>& ranges) {
    std::vector<CodePointRange> missing;
    char32_t next = 0;
    for (const CodePointRange& range : ranges) {
        if (range.first > next) {
            missing.push_back({next, range.first - 1});
        }
        next = range.last + 1;
    }
    if (next <= last_code_point) {
        missing.push_back({next, last_code_point});
    }
    return missing;
}

}  // namespace korvel::pattern_engine
