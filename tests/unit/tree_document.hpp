#pragma once

#include <expected>
#include <string>

#include "korvel/result_document.hpp"

namespace korvel::testing {

/// The result document as korvel once wrote it: a JSON library's tree, dumped with two-space
/// indentation. The streaming writer must match it byte for byte; an invalid text gives the
/// library's message instead.
[[nodiscard]] std::expected<std::string, std::string> tree_document(const ChainResult& result);

/// The document that `write_document` writes, or its error's text.
[[nodiscard]] std::expected<std::string, std::string> streamed_document(const ChainResult& result);

}  // namespace korvel::testing
