// Arbitrary script text with placeholders: found, then replaced by input values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "korvel/step.hpp"
#include "korvel/utf8.hpp"
#include "step/placeholder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Scripts come from a chain file, which is UTF-8 by the time a script is built.
    if (!korvel::utf8::is_valid(text)) {
        return -1;
    }
    korvel::Step step;
    step.script = std::string(text);

    // Every other input name found gets a value, so both kinds of placeholder stay in play.
    korvel::OrderedMap<std::string> values;
    std::size_t expected_size = step.script.size();
    std::size_t previous_end = 0;
    std::set<std::string> seen;
    bool give_value = true;
    // Nothing stops the fuzzer, so the search has no reason to fail.
    const auto placeholders = korvel::find_placeholders(step.script);
    if (!placeholders) {
        std::abort();
    }
    for (const korvel::Placeholder& placeholder : *placeholders) {
        if (placeholder.begin < previous_end || placeholder.end <= placeholder.begin ||
            placeholder.end > step.script.size()) {
            std::abort();
        }
        previous_end = placeholder.end;
        const std::string name(placeholder.input_name);
        if (seen.insert(name).second) {
            if (give_value) {
                values.insert_or_replace(name, "<" + name + ">");
            }
            give_value = !give_value;
        }
        if (const std::string* value = values.find(name)) {
            expected_size += value->size();
            expected_size -= placeholder.end - placeholder.begin;
        }
    }
    const auto built = step.build_script(values);
    if (!built || built->size() != expected_size) {
        std::abort();
    }
    return 0;
}
