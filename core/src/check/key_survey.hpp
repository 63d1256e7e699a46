#pragma once

#include <vector>

#include "check/diagnostic.hpp"
#include "yaml/node_tree.hpp"

namespace korvel::check {

/// Warnings about what the reader of a chain document passes over without a word: keys that no
/// record knows (with the known key a small slip away, if any), keys an input ignores next to
/// its `ref`, and entries of a map written twice, of which the later one is kept. Looks only at
/// mappings; everything of the wrong kind is left to the reader.
[[nodiscard]] std::vector<Diagnostic> survey_keys(const yaml::NodeTree& tree);

}  // namespace korvel::check
