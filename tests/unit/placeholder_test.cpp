#include "step/placeholder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvel/pattern.hpp"

namespace korvel {
namespace {

/// The placeholders as the placeholder form finds them with the pattern engine alone, which
/// decides every character by its Unicode properties.
std::vector<std::pair<Span, std::string>> found_by_the_pattern(std::string_view script) {
    const auto pattern = Pattern::compile(R"(\{\{\s*inputs\.(\w+)\s*\}\})");
    std::vector<std::pair<Span, std::string>> found;
    std::size_t at = script.find("{{");
    while (at != std::string_view::npos) {
        const auto match = pattern->match_at(script, at);
        if (match && *match) {
            const Span name = *(*match)->groups[1];
            found.emplace_back((*match)->whole(),
                               std::string(script.substr(name.begin, name.end - name.begin)));
            at = script.find("{{", (*match)->whole().end);
        } else {
            at = script.find("{{", at + 1);
        }
    }
    return found;
}

// The scan reads ASCII placeholders itself and leaves to the pattern engine every "{{" where a
// byte beyond ASCII could be white space or part of a name: both must find exactly the same.
TEST(FindPlaceholders, FindsWhatThePlaceholderFormMatches) {
    const std::vector<std::string> scripts = {
        "echo {{ inputs.name }} and {{inputs.b}}",
        "{{\tinputs.a_1\n}}{{\r\n inputs.Z9 \v\f}}",
        "{{{ inputs.a }}}",
        "{{ inputs. }} {{ inputs.a b }} {{ inputs.a-b }} {{ Inputs.a }} {{ inputs.a }",
        "{{ input.a }} {{inputs.a.b}} {{ inputs.a }",
        "{{",
        "{{ inputs.a",
        "{{ inputs.a }}}}",
        // White space beyond ASCII: NEL, no-break space, ideographic space.
        "{{\u0085inputs.a}} {{ inputs.a\u00A0}} {{\u3000inputs.a\u3000}}",
        // Names beyond ASCII: letters, marks, digits, connectors, joiners.
        "{{ inputs.\u00E9t\u00E9 }} {{ inputs.a\u0301 }} {{ inputs.x\u0663 }} "
        "{{ inputs.a\u203Fb }} {{ inputs.a\u200Db }}",
        // Beyond ASCII but neither: a symbol in the name, one before "inputs", one before "}}".
        "{{ inputs.a\u20AC }} {{\u20ACinputs.a}} {{ inputs.a \u20AC}}",
        "{{ \u00E9nputs.a }} {{ inputs.\u00E9 }}",
    };
    for (const std::string& script : scripts) {
        const auto placeholders = find_placeholders(script);
        ASSERT_TRUE(placeholders.has_value()) << script;
        std::vector<std::pair<Span, std::string>> found;
        for (const Placeholder& placeholder : *placeholders) {
            found.emplace_back(Span{placeholder.begin, placeholder.end},
                               std::string(placeholder.input_name));
        }
        EXPECT_EQ(found, found_by_the_pattern(script)) << script;
    }
}

}  // namespace
}  // namespace korvel
