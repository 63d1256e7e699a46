#define PCRE2_CODE_UNIT_WIDTH 8
#include "pattern/script_name.hpp"

#include <pcre2.h>

#include <string>

namespace korvel::pattern_engine {

bool is_script_name(std::string_view name) {
    // PCRE2 keeps its table of script names to itself; compiling a script class asks it.
    const std::string probe = "\\p{sc:" + std::string(name) + "}";
    int error_code = 0;
    PCRE2_SIZE error_offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(probe.data()), probe.size(),
                                     PCRE2_UTF, &error_code, &error_offset, nullptr);
    pcre2_code_free(code);
    return code != nullptr;
}

}  // namespace korvel::pattern_engine
