/*
 * Turns a chain of Path levels into text by collecting parent links up to the root, then writing
 * the levels from the root down.
 */
#include "yaml/node_path.hpp"

#include <vector>

namespace korvel::yaml {

std::string Path::text() const {
    std::vector<const Path*> levels;
    // Only the root has no parent, so it is left out, and a root path gives empty text.
    for (const Path* level = this; level->parent_ != nullptr; level = level->parent_) {
        levels.push_back(level);
    }
    std::string text;
    for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
        // Indexes attach without a dot, so the levels a, 1, b give "a[1].b".
        if ((*level)->is_index_) {
            text += '[' + std::to_string((*level)->index_) + ']';
        } else {
            if (!text.empty()) {
                text += '.';
            }
            text += (*level)->key_;
        }
    }
    return text;
}

}  // namespace korvel::yaml
