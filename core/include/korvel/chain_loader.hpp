#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "korvel/chain.hpp"
#include "korvel/errors.hpp"

namespace korvel {

/// The file name that stands for standard input; "./-" names a file called "-".
inline constexpr std::string_view kStandardInputName = "-";

/// The text of the chain file at `path` (standard input for `kStandardInputName`). Fails with
/// `Io`, naming the file exactly as `path` gives it, when it cannot be read or is not UTF-8.
[[nodiscard]] std::expected<std::string, KorvelError> read_chain_text(const std::string& path);

/// Reads the chain file at `path` and its document. Fails as `read_chain_text` does, and with
/// `YamlParse` naming the file when its text is not a chain document.
[[nodiscard]] std::expected<ChainHelper, KorvelError> load_chain(const std::string& path);

}  // namespace korvel
