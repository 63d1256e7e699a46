#pragma once

#include <expected>
#include <string_view>

#include "korvel/chain.hpp"
#include "korvel/yaml_error.hpp"

namespace korvel {

/// Reads the text of a chain file (one YAML document) into a `ChainHelper`, applying every
/// default. Fails with the first syntax, document or shape error met, in file order.
[[nodiscard]] std::expected<ChainHelper, YamlError> read_chain_document(std::string_view text);

}  // namespace korvel
