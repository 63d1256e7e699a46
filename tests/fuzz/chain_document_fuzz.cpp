// Arbitrary bytes as a chain file: read, built into a chain and validated, never run.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

#include "korvel/chain.hpp"
#include "korvel/chain_reader.hpp"
#include "korvel/utf8.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Loading refuses a file that is not UTF-8 before the reader sees it.
    if (!korvel::utf8::is_valid(text)) {
        return -1;
    }
    auto document = korvel::read_chain_document(text);
    if (!document) {
        (void)document.error().text();
        return 0;
    }
    const korvel::Chain chain = korvel::Chain::from(std::move(*document));
    if (auto valid = chain.validate(); !valid) {
        (void)valid.error().text();
        // Error texts quote the file; the document's JSON form must still hold them.
        const nlohmann::ordered_json described = valid.error();
        (void)described.dump();
    }
    return 0;
}
