#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "korvel/chain.hpp"
#include "korvel/yaml_error.hpp"
#include "yaml/node_tree.hpp"

// What `--check` looks for beyond what validation finds, and where in the file it lies.
namespace korvel::check {

enum class Severity { Error, Warning };

/// One problem found by checking a chain file, with its place in the file when known.
struct Diagnostic {
    Severity severity = Severity::Error;
    std::optional<Mark> mark;
    std::string message;
};

/// Warnings about what the reader of a chain document passes over without a word: keys that no
/// record knows (with the known key a small slip away, if any), keys an input ignores next to
/// its `ref`, and entries of a map written twice, of which the later one is kept. Looks only at
/// mappings; everything of the wrong kind is left to the reader.
[[nodiscard]] std::vector<Diagnostic> survey_keys(const yaml::NodeTree& tree);

/// What a run of `chain` would meet only on reaching it, in file order: a step whose `type`
/// names no interpreter (with the name a small slip away, if any), an inline input value and a
/// parameter value that do not convert to their declared types.
[[nodiscard]] std::vector<ChainProblem> run_time_problems(const Chain& chain);

/// Where the key at the end of `where` (keys from the root) is written; the last of equal keys,
/// as that is the one the reader keeps. When the path breaks off, the place of the last key
/// found; nothing for an empty path.
[[nodiscard]] std::optional<Mark> locate(const yaml::NodeTree& tree,
                                         std::span<const std::string> where);

}  // namespace korvel::check
