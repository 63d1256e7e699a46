/*
 * Small queries over the parsed pattern tree: the PCRE2 text of a repetition operator, whether a
 * node can match the empty text, and from that whether a loop gets the iteration check.
 */
#include "pattern/syntax_tree.hpp"

#include <algorithm>
#include <string>

namespace korvel::pattern_engine {

std::string operator_text(const RepeatCount& count) {
    std::string text(1, count.symbol);
    if (count.symbol == '{') {
        text += std::to_string(count.minimum);
        // An exact count prints one number, so minimum=maximum=3 gives {3}; an unbounded one gives
        // {2,}, and a bounded one {2,5}.
        if (count.maximum != count.minimum) {
            text += ',';
            text += count.maximum ? std::to_string(*count.maximum) : "";
        }
        text += '}';
    }
    if (count.lazy) {
        text += '?';
    }
    return text;
}

bool can_match_empty(const Node& node) {
    switch (node.kind) {
        case NodeKind::Literal:
        case NodeKind::Class:
            return false;
        case NodeKind::Assertion:
        case NodeKind::FlagSetting:
            return true;
        case NodeKind::Group:
            return can_match_empty(node.children.front());
        case NodeKind::Repetition:
            // A zero minimum lets the loop match nothing, whatever its item.
            return node.count.minimum == 0 || can_match_empty(node.children.front());
        case NodeKind::Sequence:
            return std::ranges::all_of(node.children, can_match_empty);
        case NodeKind::Alternation:
            break;
    }
    // Alternation reaches here: one branch that can match the empty text is enough.
    return std::ranges::any_of(node.children, can_match_empty);
}

bool needs_iteration_check(const Node& repetition) {
    const Node& item = repetition.children.front();
    // For example (a*)* and (a?)+ qualify, while (a*){2,} and (a*){1,3} do not.
    return item.kind == NodeKind::Group && !repetition.count.maximum &&
           repetition.count.minimum <= 1 && can_match_empty(item);
}

}  // namespace korvel::pattern_engine
