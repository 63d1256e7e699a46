/*
 * Checks to_string_value, which turns a YAML value into text according to a declared DataType or
 * fails with a TypeConversion error carrying expected and got texts, and debug_form, which renders
 * any YAML value for those got texts. The small helpers wrap plain values into YamlValue so each
 * case reads as one row. Conversions are strict: no type parses strings, tags are looked through,
 * and numbers outside the target range are refused.
 */
#include "korvel/data_type.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace korvel {
namespace {

YamlValue null_value() { return {YamlNull{}}; }
YamlValue flag(bool value) { return {value}; }
YamlValue natural(std::uint64_t value) { return {YamlNumber{value}}; }
YamlValue negative(std::int64_t value) { return {YamlNumber{value}}; }
YamlValue real(double value) { return {YamlNumber{value}}; }
YamlValue text(std::string value) { return {std::move(value)}; }
YamlValue sequence(YamlSequence items) { return {std::move(items)}; }
YamlValue mapping(YamlMapping entries) { return {std::move(entries)}; }
// The inner value is held through a shared pointer to const, which lets tags nest as the nested
// cases do.
YamlValue tagged(std::string tag, YamlValue inner) {
    return {YamlTagged{std::move(tag), std::make_shared<const YamlValue>(std::move(inner))}};
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr std::uint64_t kU64Max = std::numeric_limits<std::uint64_t>::max();
constexpr std::int64_t kI64Min = std::numeric_limits<std::int64_t>::min();

struct ConversionCase {
    DataType type;
    YamlValue value;
    std::string expected;  // the text produced, or the text of the conversion error
};

// String and Datetime accept any string unchanged, with no trimming or date check. Int accepts
// only whole numbers in the signed 64-bit range, so 2^63 and u64 max fail, and so does the real
// 3.0. Float prints shortest decimals without exponent, so 1e20 is written out, and integers pass
// through double: 9007199254740993 becomes 9007199254740992. Infinities and NaN print inf, -inf
// and NaN. Tags are unwrapped for conversion but kept in the error's got text.
TEST(ToStringValue, TextOrErrorTextOfEachTypeAndValue) {
    const std::vector<ConversionCase> cases = {
        {DataType::String, text("42"), "42"},
        {DataType::String, text(" 007 \n"), " 007 \n"},
        {DataType::String, text(""), ""},
        {DataType::String, natural(42), "Expected string value, got: Number(42)"},
        {DataType::String, null_value(), "Expected string value, got: Null"},
        {DataType::String, flag(true), "Expected string value, got: Bool(true)"},
        {DataType::Int, natural(31), "31"},
        {DataType::Int, negative(-15), "-15"},
        {DataType::Int, natural(0), "0"},
        {DataType::Int, natural(9223372036854775807u), "9223372036854775807"},
        {DataType::Int, negative(kI64Min), "-9223372036854775808"},
        {DataType::Int, natural(9223372036854775808u),
         "Expected int value, got: Number(9223372036854775808)"},
        {DataType::Int, natural(kU64Max), "Expected int value, got: Number(18446744073709551615)"},
        {DataType::Int, text("42"), "Expected int value, got: String(\"42\")"},
        {DataType::Int, text("007"), "Expected int value, got: String(\"007\")"},
        {DataType::Int, text("abc"), "Expected int value, got: String(\"abc\")"},
        {DataType::Int, real(2.5), "Expected int value, got: Number(2.5)"},
        {DataType::Int, real(3.0), "Expected int value, got: Number(3.0)"},
        {DataType::Float, natural(3), "3"},
        {DataType::Float, real(3.0), "3"},
        {DataType::Float, real(2.50), "2.5"},
        {DataType::Float, real(1e3), "1000"},
        {DataType::Float, real(1e20), "100000000000000000000"},
        {DataType::Float, real(1e-7), "0.0000001"},
        {DataType::Float, real(0.1), "0.1"},
        {DataType::Float, real(-0.0), "-0"},
        {DataType::Float, real(-2.5e-3), "-0.0025"},
        {DataType::Float, real(123456.789), "123456.789"},
        {DataType::Float, real(kInfinity), "inf"},
        {DataType::Float, real(-kInfinity), "-inf"},
        {DataType::Float, real(std::nan("")), "NaN"},
        {DataType::Float, natural(kU64Max), "18446744073709552000"},
        {DataType::Float, negative(kI64Min), "-9223372036854776000"},
        {DataType::Float, natural(9007199254740993), "9007199254740992"},
        {DataType::Float, text("1.5"), "Expected float value, got: String(\"1.5\")"},
        {DataType::Bool, flag(true), "true"},
        {DataType::Bool, flag(false), "false"},
        {DataType::Bool, text("yes"), "Expected bool value, got: String(\"yes\")"},
        {DataType::Bool, null_value(), "Expected bool value, got: Null"},
        {DataType::Datetime, text("2024-01-01"), "2024-01-01"},
        {DataType::Datetime, text("hello"), "hello"},
        {DataType::Datetime, text(""), ""},
        {DataType::Datetime, natural(20240101),
         "Expected datetime string value, got: Number(20240101)"},
        {DataType::String, sequence({natural(1), text("a")}),
         "Expected string value, got: Sequence [Number(1), String(\"a\")]"},
        {DataType::Int, mapping({{text("a"), natural(1)}}),
         "Expected int value, got: Mapping {\"a\": Number(1)}"},
        {DataType::String, tagged("label", text("blue")), "blue"},
        {DataType::String, tagged("outer", tagged("inner", text("blue"))), "blue"},
        {DataType::Int, tagged("label", text("blue")),
         "Expected int value, got: TaggedValue { tag: !label, value: String(\"blue\") }"},
    };
    for (const auto& c : cases) {
        const auto result = to_string_value(c.type, c.value);
        // Only the text is compared here; the next test checks the error's structure.
        const std::string produced = result ? *result : result.error().text();
        EXPECT_EQ(produced, c.expected) << "value " << debug_form(c.value);
    }
}

// expected and got are kept apart; for Datetime expected reads 'datetime string', and got renders
// the whole tagged value, not only its inner number.
TEST(ToStringValue, FailureCarriesExpectedAndGotApart) {
    const auto result = to_string_value(DataType::Datetime, tagged("when", natural(5)));
    ASSERT_FALSE(result);
    ASSERT_TRUE(result.error().is<KorvelError::TypeConversion>());
    const auto& failure = result.error().as<KorvelError::TypeConversion>();
    EXPECT_EQ(failure.expected, "datetime string");
    EXPECT_EQ(failure.got, "TaggedValue { tag: !when, value: Number(5) }");
}

struct DebugCase {
    YamlValue value;
    std::string expected;
};

// Whole-valued reals keep '.0' so they read differently from integers. Magnitudes from 1e-5 up to
// below 1e16 print in plain decimal, others in shortest exponent form: 9.9e-6 and 1e16 are where
// it switches. NaN and infinities use .nan, .inf and -.inf.
TEST(DebugForm, NumberTexts) {
    const std::vector<DebugCase> cases = {
        {natural(kU64Max), "Number(18446744073709551615)"},
        {negative(kI64Min), "Number(-9223372036854775808)"},
        {real(3.0), "Number(3.0)"},
        {real(0.25), "Number(0.25)"},
        {real(1500.0), "Number(1500.0)"},
        {real(0.0), "Number(0.0)"},
        {real(-0.0), "Number(-0.0)"},
        {real(1e-5), "Number(0.00001)"},
        {real(9.9e-6), "Number(9.9e-6)"},
        {real(1.5e-7), "Number(1.5e-7)"},
        {real(9999999999999998.0), "Number(9999999999999998.0)"},
        {real(1e16), "Number(1e16)"},
        {real(-2.5e20), "Number(-2.5e20)"},
        {real(1.7976931348623157e308), "Number(1.7976931348623157e308)"},
        {real(5e-324), "Number(5e-324)"},
        {real(std::nan("")), "Number(.nan)"},
        {real(kInfinity), "Number(.inf)"},
        {real(-kInfinity), "Number(-.inf)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(debug_form(c.value), c.expected);
    }
}

TEST(DebugForm, QuotedTextEscapes) {
    const std::vector<DebugCase> cases = {
        {text(""), R"(String(""))"},
        {text("say \"hi\" \\ it's"), R"(String("say \"hi\" \\ it's"))"},
        {text("a\nb\rc\td"), R"(String("a\nb\rc\td"))"},
        {text(std::string("nul\0end", 7)), R"(String("nul\0end"))"},
        {text("\x1b[1m\x7f"), R"(String("\u{1b}[1m\u{7f}"))"},
        {text("\u0085 next line"), R"(String("\u{85} next line"))"},
        // Precomposed letters stay; combining marks of each kind (Mn, Mc, Me) are escaped.
        {text("caf\u00e9 cafe\u0301"), "String(\"caf\u00e9 cafe\\u{301}\")"},
        {text("\u0915\u0903 \u20dd"), "String(\"\u0915\\u{903} \\u{20dd}\")"},
        {text("\U0001D165 \U000E0100"), R"(String("\u{1d165} \u{e0100}"))"},
        {text("/ \u00a0 \u200b \U0001F600"), "String(\"/ \u00a0 \u200b \U0001F600\")"},
        {text("bad \xff byte"), "String(\"bad \xff byte\")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(debug_form(c.value), c.expected);
    }
}

// Mapping entries keep the order given, not sorted. String keys are quoted without the String
// wrapper, bools and numbers appear bare, and every other key uses its full debug form.
TEST(DebugForm, Containers) {
    const std::vector<DebugCase> cases = {
        {sequence({}), "Sequence []"},
        {mapping({}), "Mapping {}"},
        {sequence({null_value(), flag(false), sequence({real(1.5)})}),
         "Sequence [Null, Bool(false), Sequence [Number(1.5)]]"},
        {mapping({{text("b\n"), natural(2)},
                  {flag(true), text("x")},
                  {negative(-3), null_value()},
                  {real(0.5), mapping({})},
                  {null_value(), natural(1)},
                  {sequence({natural(1)}), natural(2)},
                  {tagged("k", text("v")), natural(3)}}),
         "Mapping {\"b\\n\": Number(2), true: String(\"x\"), -3: Null, 0.5: Mapping {}, "
         "Null: Number(1), Sequence [Number(1)]: Number(2), "
         "TaggedValue { tag: !k, value: String(\"v\") }: Number(3)}"},
        {tagged("a", tagged("b", sequence({}))),
         "TaggedValue { tag: !a, value: TaggedValue { tag: !b, value: Sequence [] } }"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(debug_form(c.value), c.expected);
    }
}

}  // namespace
}  // namespace korvel
