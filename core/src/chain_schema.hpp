#pragma once

#include <string_view>

namespace korvel {

/// The JSON Schema of chain files (schema/chain.schema.json, embedded at build time), ending
/// with a line feed.
std::string_view chain_schema();

}  // namespace korvel
