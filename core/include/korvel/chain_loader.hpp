#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "korvel/chain.hpp"
#include "korvel/errors.hpp"
#include "korvel/yaml_error.hpp"

namespace korvel {

/// Reads the text of a chain file (one YAML document) into a `ChainHelper`, applying every
/// default. Fails with the first syntax, document or shape error met, in file order.
[[nodiscard]] std::expected<ChainHelper, YamlError> read_chain_document(std::string_view text);

/// The file name that stands for standard input; "./-" names a file called "-".
inline constexpr std::string_view kStandardInputName = "-";

/// The text of the chain file at `path` (standard input for `kStandardInputName`). Fails with
/// `Io`, naming the file exactly as `path` gives it, when it cannot be read or is not UTF-8.
[[nodiscard]] std::expected<std::string, KorvelError> read_chain_text(const std::string& path);

/// Reads the chain file at `path` and its document. Fails as `read_chain_text` does, and with
/// `YamlParse` naming the file when its text is not a chain document.
[[nodiscard]] std::expected<ChainHelper, KorvelError> load_chain(const std::string& path);

}  // namespace korvel
