#pragma once

#include <expected>
#include <ostream>

#include "korvel/chain.hpp"
#include "korvel/errors.hpp"
#include "korvel/run_observer.hpp"

namespace korvel {

/// Builds, validates and runs a loaded chain, telling `observer` how it goes, and prints its
/// result document on `out`. Returns whether the document's status is "ok" (true, too, when a
/// stop signal ended the run without a document). Fails only when no document can be produced.
[[nodiscard]] std::expected<bool, KorvelError> run_sequence(
    ChainHelper helper, std::ostream& out, RunObserver& observer = RunObserver::none());

}  // namespace korvel
