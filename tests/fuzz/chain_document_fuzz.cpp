// Arbitrary bytes as a chain file: read, built into a chain, validated and its values converted;
// never run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "chain/step_loop.hpp"
#include "korvel/chain.hpp"
#include "korvel/chain_loader.hpp"
#include "korvel/utf8.hpp"

namespace {

/// Every text read from the file ends up in the JSON document, which accepts only UTF-8.
void require_json_text(const std::string& text) {
    if (!korvel::utf8::is_valid(text)) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Loading refuses a file that is not UTF-8 before the reader sees it.
    if (!korvel::utf8::is_valid(text)) {
        return -1;
    }
    auto document = korvel::read_chain_document(text);
    if (!document) {
        require_json_text(document.error().text());
        return 0;
    }
    const korvel::Chain chain = korvel::Chain::from(std::move(*document));
    if (auto valid = chain.validate(); !valid) {
        require_json_text(valid.error().text());
        return 0;
    }
    // What a run would put in the document before any step starts: parameter texts and the
    // texts of inline inputs, each converted by its declared type.
    auto [parameters, errors] = korvel::serialize_parameters(chain);
    for (const auto& [name, text] : parameters) {
        require_json_text(text);
    }
    for (const korvel::KorvelError& error : errors) {
        require_json_text(error.text());
    }
    const korvel::OutputTable no_outputs;
    for (const auto& [step_key, step] : chain.steps) {
        for (const auto& [input_name, input] : step.inputs) {
            auto text = korvel::resolve_input(chain, input_name, input, step_key, no_outputs);
            require_json_text(text ? *text : text.error().text());
        }
    }
    return 0;
}
