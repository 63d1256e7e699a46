#include "pattern/syntax_tree.hpp"

#include <algorithm>

namespace korvel::pattern_engine {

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
            return node.count.minimum == 0 || can_match_empty(node.children.front());
        case NodeKind::Sequence:
            return std::ranges::all_of(node.children, can_match_empty);
        case NodeKind::Alternation:
            break;
    }
    return std::ranges::any_of(node.children, can_match_empty);
}

bool needs_iteration_check(const Node& repetition) {
    const Node& item = repetition.children.front();
    return item.kind == NodeKind::Group && !repetition.count.maximum &&
           repetition.count.minimum <= 1 && can_match_empty(item);
}

}  // namespace korvel::pattern_engine
