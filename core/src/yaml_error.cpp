/*
 * Formats an error as "path: message at line L column C", leaving out the path when it is empty
 * and the position when it is absent or 1:1.
 */
#include "korvel/yaml_error.hpp"

namespace korvel {

std::string YamlError::text() const {
    std::string text = path.empty() ? message : path + ": " + message;
    if (mark && *mark != Mark{1, 1}) {
        text +=
            " at line " + std::to_string(mark->line) + " column " + std::to_string(mark->column);
    }
    return text;
}

}  // namespace korvel
