#define PCRE2_CODE_UNIT_WIDTH 8
#include "pattern/character_sets.hpp"

#include <pcre2.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <span>
#include <utility>

#include "pattern/break_property_table.hpp"
#include "pattern/concat.hpp"

namespace korvel::pattern_engine {
namespace {

/// Whether PCRE2 knows `name` (written loosely, long or short) as a Unicode script.
bool is_script_name(std::string_view name) {
    // PCRE2 keeps its table of script names to itself; compiling a script class asks it.
    const std::string probe = "\\p{sc:" + std::string(name) + "}";
    int error_code = 0;
    PCRE2_SIZE error_offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(probe.data()), probe.size(),
                                     PCRE2_UTF, &error_code, &error_offset, nullptr);
    pcre2_code_free(code);
    return code != nullptr;
}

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

/// The short general category name for a long one, or no value.
std::optional<std::string_view> short_category_name(std::string_view name) {
    const std::string loose = loose_name(name);
    const auto known = std::ranges::find(category_names, loose,
                                         &std::pair<std::string_view, std::string_view>::first);
    return known != category_names.end() ? std::optional(known->second) : std::nullopt;
}

/// The name of a break property ("gcb", "wb" or "sb") for any of its names, or an empty one.
std::string_view break_property_name(std::string_view loose_key) {
    if (loose_key == "gcb" || loose_key == "graphemeclusterbreak") {
        return "gcb";
    }
    if (loose_key == "wb" || loose_key == "wordbreak") {
        return "wb";
    }
    if (loose_key == "sb" || loose_key == "sentencebreak") {
        return "sb";
    }
    return {};
}

/// The ranges of a break property value written "key=value", "key:value" or "key!=value"
/// (possibly after a '^'), and whether they are negated; no value for other names.
std::optional<std::pair<bool, std::span<const CodePointRange>>> break_property(
    std::string_view name, bool negated) {
    if (name.starts_with('^')) {
        negated = !negated;
        name.remove_prefix(1);
    }
    const std::size_t separator = name.find_first_of("=:");
    if (separator == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view key = name.substr(0, separator);
    if (key.ends_with('!')) {
        negated = !negated;
        key.remove_suffix(1);
    }
    const std::string_view property = break_property_name(loose_name(key));
    const std::string value = loose_name(name.substr(separator + 1));
    for (const BreakValue& known : break_values()) {
        if (known.property == property && (known.short_name == value || known.long_name == value)) {
            return std::pair{negated, break_value_ranges().subspan(known.first, known.count)};
        }
    }
    return std::nullopt;
}

/// Class items for `ranges`; "\P{Any}", which matches nothing, when there are none (PCRE2
/// reads "[]" as the start of a class holding ']').
std::string items_text(const std::vector<CodePointRange>& ranges) {
    return ranges.empty() ? "\\P{Any}" : ranges_text(ranges);
}

/// `ranges` without the surrogates, which PCRE2 refuses in a pattern.
std::vector<CodePointRange> without_surrogates(const std::vector<CodePointRange>& ranges) {
    std::vector<CodePointRange> kept;
    for (const CodePointRange& range : ranges) {
        if (range.first < 0xD800) {
            kept.push_back({range.first, std::min<char32_t>(range.last, 0xD7FF)});
        }
        if (range.last > 0xDFFF) {
            kept.push_back({std::max<char32_t>(range.first, 0xE000), range.last});
        }
    }
    return kept;
}

std::string break_property_text(bool negated, std::span<const CodePointRange> ranges,
                                bool in_brackets) {
    const std::vector<CodePointRange> members(ranges.begin(), ranges.end());
    if (!in_brackets) {
        return concat({negated ? "[^" : "[", items_text(members), "]"});
    }
    return items_text(negated ? without_surrogates(complement(members)) : members);
}

/// A property class as PCRE2 names it.
struct Pcre2Property {
    bool negated = false;
    std::string name;
};

/// The class written "key=value" or "key:value"; "key!=value" is its complement.
Pcre2Property property_by_value(std::string_view key, std::string_view value, bool negated) {
    if (key.ends_with('!')) {
        negated = !negated;
        key.remove_suffix(1);
    }
    const std::string loose_key = loose_name(key);
    if (loose_key == "gc" || loose_key == "generalcategory") {
        return {negated, std::string(short_category_name(value).value_or(value))};
    }
    if (loose_key == "sc" || loose_key == "script") {
        return {negated, concat({"sc:", value})};
    }
    if (loose_key == "scx" || loose_key == "scriptextensions") {
        return {negated, concat({"scx:", value})};
    }
    return {negated, concat({key, "=", value})};
}

Pcre2Property resolve_property(std::string_view name, bool negated) {
    if (name.starts_with('^')) {
        negated = !negated;
        name.remove_prefix(1);
    }
    if (const std::size_t separator = name.find_first_of("=:");
        separator != std::string_view::npos) {
        return property_by_value(name.substr(0, separator), name.substr(separator + 1), negated);
    }
    if (loose_name(name) == "assigned") {
        return {!negated, "Cn"};
    }
    if (const auto category = short_category_name(name)) {
        return {negated, std::string(*category)};
    }
    // A bare script name stands for the characters of that script alone; PCRE2 would also take
    // the characters merely used with it (their script extensions).
    if (is_script_name(name)) {
        return {negated, concat({"sc:", name})};
    }
    return {negated, std::string(name)};
}

/// Under the i flag a property class holds every case variant of its members, while PCRE2
/// ignores the flag for properties. The classes that depend on case widen to the nearest set
/// PCRE2 can name: all cased letters, or all cased characters.
std::string caseless_property_name(std::string name) {
    const std::string loose = loose_name(name);
    if (loose == "lu" || loose == "ll") {
        return "L&";
    }
    if (loose == "uppercase" || loose == "upper" || loose == "lowercase" || loose == "lower") {
        return "Cased";
    }
    return name;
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

bool is_negated(PerlClass perl_class) {
    return perl_class == PerlClass::NotDigit || perl_class == PerlClass::NotSpace ||
           perl_class == PerlClass::NotWord;
}

std::vector<CodePointRange> ascii_class(PerlClass perl_class) {
    switch (perl_class) {
        case PerlClass::Digit:
            return {{'0', '9'}};
        case PerlClass::Space:
            return {{'\t', '\r'}, {' ', ' '}};
        default:
            break;
    }
    return {{'0', '9'}, {'A', 'Z'}, {'_', '_'}, {'a', 'z'}};
}

std::string ranges_text(const std::vector<CodePointRange>& ranges) {
    std::string text;
    for (const CodePointRange& range : ranges) {
        text += code_point_text(range.first);
        if (range.last != range.first) {
            text += '-';
            text += code_point_text(range.last);
        }
    }
    return text;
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

std::string property_text(const Property& property, bool caseless, bool in_brackets) {
    if (const auto found = break_property(property.name, property.negated)) {
        return break_property_text(found->first, found->second, in_brackets);
    }
    Pcre2Property resolved = resolve_property(property.name, property.negated);
    if (caseless) {
        resolved.name = caseless_property_name(std::move(resolved.name));
    }
    return concat({resolved.negated ? "\\P{" : "\\p{", resolved.name, "}"});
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
