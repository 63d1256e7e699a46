#pragma once

#include <expected>
#include <ostream>

#include "korvel/chain.hpp"
#include "korvel/errors.hpp"

namespace korvel {

/// Builds, validates and runs a loaded chain and prints its result document on `out`. Fails
/// only when no document can be produced.
[[nodiscard]] std::expected<void, KorvelError> run_sequence(ChainHelper helper, std::ostream& out);

}  // namespace korvel
