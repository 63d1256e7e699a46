#pragma once

#include <vector>

#include "korvel/chain.hpp"

namespace korvel::check {

/// What a run of `chain` would meet only on reaching it, in file order: a step whose `type`
/// names no interpreter (with the name a small slip away, if any), an inline input value and a
/// parameter value that do not convert to their declared types.
[[nodiscard]] std::vector<ChainProblem> run_time_problems(const Chain& chain);

}  // namespace korvel::check
