/*
 * Formats faults in user patterns for display. describe_fault echoes each line of the pattern,
 * indented, and puts a caret under the fault's byte offset before the description; size_limit_text
 * words the size-limit failure.
 */
#include "pattern/pattern_fault.hpp"

#include <algorithm>

#include "korvel/utf8.hpp"

namespace korvel::pattern_engine {
namespace {

/// Blanks that put a marker under byte `column` of `line`; tabs are kept so that the marker
/// lines up however wide the terminal draws them.
std::string marker_indent(std::string_view line, std::size_t column) {
    std::string indent;
    // Steps by whole UTF-8 characters, so a multi-byte character gets one blank rather than one
    // per byte.
    for (std::size_t at = 0; at < column && at < line.size();
         at += utf8::decode_at(line, at).length) {
        indent += line[at] == '\t' ? '\t' : ' ';
    }
    return indent;
}

}  // namespace

std::string describe_fault(std::string_view pattern, const PatternFault& fault) {
    std::string text = "regex parse error:\n";
    std::size_t line_start = 0;
    while (true) {
        // On the last line find returns npos, and min turns that into the pattern's size.
        const std::size_t line_end = std::min(pattern.find('\n', line_start), pattern.size());
        const std::string_view line = pattern.substr(line_start, line_end - line_start);
        text += "    ";
        text += line;
        text += '\n';
        const bool holds_fault =
            fault.offset >= line_start && (fault.offset <= line_end || line_end == pattern.size());
        if (holds_fault) {
            text += "    " + marker_indent(line, fault.offset - line_start) + "^\n";
        }
        if (line_end == pattern.size()) {
            break;
        }
        line_start = line_end + 1;
    }
    text += "error: ";
    text += fault.description;
    return text;
}

std::string size_limit_text(std::size_t limit) {
    return "Compiled regex exceeds size limit of " + std::to_string(limit) + " bytes.";
}

}  // namespace korvel::pattern_engine
