#include "korvel/run_sequence.hpp"

namespace korvel {

std::expected<void, KorvelError> run_sequence(ChainHelper, std::ostream&) { return {}; }

}  // namespace korvel
