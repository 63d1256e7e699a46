/*
 * Ignores the text: every document yields an empty `ChainHelper` and never fails.
 */
#include "korvel/chain_reader.hpp"

namespace korvel {

std::expected<ChainHelper, YamlError> read_chain_document(std::string_view) {
    return ChainHelper{};
}

}  // namespace korvel
