#pragma once

#include <expected>
#include <string>

#include "korvel/chain.hpp"
#include "korvel/errors.hpp"

namespace korvel {

/// Reads the chain file at `path` and its document. Fails with `Io` when the file cannot be
/// read or is not UTF-8, and with `YamlParse` when its text is not a chain document; both
/// name the file exactly as `path` gives it.
[[nodiscard]] std::expected<ChainHelper, KorvelError> load_chain(const std::string& path);

}  // namespace korvel
