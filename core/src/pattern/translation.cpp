// How a pattern becomes PCRE2 code. `parse` reads the user's pattern into a tree whose nodes
// keep their span in the user's text; korvel's own refusals are made there, so a caret points
// at the construct. Leaves are translated as they are read (Unicode classes, escapes, bracket
// classes), since their meaning depends on the flags in force at that place (i, m, s, x, and
// R and u, which only the translation applies). `emit` then writes
// the PCRE2 text in one recursive pass, mapping each piece back to its span for PCRE2's own
// faults. A callout (?Ck), k >= 1, follows the body of an unbounded loop over a group that can
// match nothing: the loop body is wrapped as ()(?:()BODY(?Ck)), whose two hidden groups,
// numbered in emission order, mark where the loop and the current iteration start; the callout
// fails an empty iteration after the first, and now and then also checks the deadline.
// `CaptureLayout` tells the user's groups from the hidden ones. The deadline of the search as
// a whole is checked between windows of start positions (see `SearchWindow`), not in the text.
#include "pattern/translation.hpp"

#include "korvel/utf8.hpp"
#include "pattern/parser.hpp"

namespace korvel::pattern_engine {

std::expected<EmittedPattern, PatternFault> translate(std::string_view pattern) {
    if (!utf8::is_valid(pattern)) {
        return fault(0, "pattern is not valid UTF-8");
    }
    const auto tree = parse(pattern);
    if (!tree) {
        return std::unexpected(tree.error());
    }
    return emit(*tree);
}

}  // namespace korvel::pattern_engine
