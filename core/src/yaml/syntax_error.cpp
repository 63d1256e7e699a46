/*
 * Turns the state libyaml leaves in a stopped parser into one message: the problem text, then
 * where it happened, then the context libyaml was in. Positions are shown one-based as line and
 * column. At the very start of the input a byte offset is used instead.
 */
#include "yaml/syntax_error.hpp"

namespace korvel::yaml {
namespace {

bool is_first_position(const yaml_mark_t& mark) { return mark.line == 0 && mark.column == 0; }

std::string line_and_column(const yaml_mark_t& mark) {
    return " at line " + std::to_string(mark.line + 1) + " column " +
           std::to_string(mark.column + 1);
}

std::string offset_text(std::size_t offset) {
    // An offset of zero adds nothing, so an error at the start of the input reads as the bare
    // problem.
    return offset == 0 ? std::string() : " at position " + std::to_string(offset);
}

}  // namespace

std::string syntax_error_text(const yaml_parser_t& parser) {
    // A null problem text is handled like a memory error, so the std::string built from it below
    // never gets a null pointer.
    if (parser.error == YAML_MEMORY_ERROR || parser.problem == nullptr) {
        return "out of memory";
    }
    std::string text = parser.problem;
    // Reader errors (bad encoding, control characters) carry a byte offset instead of a mark.
    if (parser.error == YAML_READER_ERROR) {
        return text + offset_text(parser.problem_offset);
    }
    const yaml_mark_t& problem = parser.problem_mark;
    text += is_first_position(problem) ? offset_text(problem.index) : line_and_column(problem);
    if (parser.context != nullptr) {
        const yaml_mark_t& context = parser.context_mark;
        text += ", ";
        text += parser.context;
        const bool same_place = context.line == problem.line && context.column == problem.column;
        // The context position is added only when it is past the start and differs from the
        // problem's position.
        if (!is_first_position(context) && !same_place) {
            text += line_and_column(context);
        }
    }
    return text;
}

}  // namespace korvel::yaml
