#pragma once

#include <algorithm>
#include <cstdint>

namespace korvel {

/// The tighter of a step's own limit and the chain's remaining budget, in whole seconds, where
/// 0 on either side sets no limit; 0 from both is handed on for the runner's default.
[[nodiscard]] inline std::uint64_t combined_time_limit(std::uint64_t step_limit,
                                                       std::uint64_t chain_budget) {
    if (step_limit == 0 || chain_budget == 0) {
        return step_limit == 0 ? chain_budget : step_limit;
    }
    return std::min(step_limit, chain_budget);
}

}  // namespace korvel
