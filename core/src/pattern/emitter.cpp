#include "pattern/emitter.hpp"

#include <string>

#include "pattern/concat.hpp"

namespace korvel::pattern_engine {
namespace {

class Emitter {
  public:
    explicit Emitter(const TranslatedPattern& pieces) : pieces_(pieces) {
        // The pieces, a few group closings and operators.
        out_.text.reserve(pieces.text().size() + 32, 2 * pieces.segment_count() + 8);
    }

    EmittedPattern run(const Node& root) {
        node(root);
        return std::move(out_);
    }

  private:
    void node(const Node& node) {
        switch (node.kind) {
            case NodeKind::Literal:
            case NodeKind::Class:
            case NodeKind::Assertion:
            case NodeKind::FlagSetting:
                out_.text.append(pieces_, node.text);
                return;
            case NodeKind::Group:
                group(node);
                return;
            case NodeKind::Repetition:
                repetition(node);
                return;
            case NodeKind::Sequence:
                for (const Node& item : node.children) {
                    this->node(item);
                }
                return;
            case NodeKind::Alternation:
                break;
        }
        for (std::size_t i = 0; i < node.children.size(); ++i) {
            if (i > 0) {
                // Each alternative but the last ends at its '|' (or, being one item, just
                // before it).
                out_.text.copy(node.children[i - 1].span.end, "|");
            }
            this->node(node.children[i]);
        }
    }

    void group(const Node& group) {
        // PCRE2 numbers groups by their opening parentheses, which is the order written here.
        if (group.captures) {
            out_.captures.user_groups.push_back(++groups_);
        }
        out_.text.append(pieces_, group.text);
        node(group.children.front());
        out_.text.copy(group.span.end - 1, ")");
    }

    void repetition(const Node& repetition) {
        const Node& item = repetition.children.front();
        // Matching no text, an assertion holds however often it is repeated, and a loop that
        // may skip it always holds.
        if (item.kind == NodeKind::Assertion) {
            if (repetition.count.minimum > 0) {
                node(item);
            }
            return;
        }
        if (needs_iteration_check(repetition) && checks_ < max_iteration_checks) {
            checked_loop_body(item);
        } else {
            node(item);
        }
        const RepeatCount& count = repetition.count;
        // A symbol maps to itself, so that PCRE2's faults just after it are placed there.
        if (count.symbol == '{') {
            out_.text.emit(count.offset, operator_text(count));
        } else {
            out_.text.copy(count.offset, operator_text(count));
        }
    }

    /// The body of a loop whose iterations after the first may not match nothing. Hidden
    /// groups mark where the loop and the current iteration start, and the check's callout,
    /// after the body, fails an empty iteration, so that the loop tries the group's other ways
    /// to match before it stops; PCRE2 would instead stop there and keep the empty iteration.
    void checked_loop_body(const Node& item) {
        const std::uint32_t check = ++checks_;
        out_.captures.loop_starts.push_back(groups_ + 1);
        groups_ += 2;
        out_.text.emit(item.span.begin, "()(?:()");
        node(item);
        out_.text.emit(item.span.begin, concat({"(?C", std::to_string(check), "))"}));
    }

    const TranslatedPattern& pieces_;
    EmittedPattern out_;
    std::uint32_t groups_ = 0;
    std::uint32_t checks_ = 0;
};

}  // namespace

EmittedPattern emit(const ParsedPattern& parsed) { return Emitter(parsed.pieces).run(parsed.root); }

}  // namespace korvel::pattern_engine
