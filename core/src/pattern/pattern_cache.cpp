/*
 * Memoizes Pattern::compile per source text, keeping failures as well, so each distinct pattern is
 * compiled only once.
 */
#include "korvel/pattern_cache.hpp"

namespace korvel {

const std::expected<Pattern, std::string>& PatternCache::compiled(const std::string& source) const {
    if (const auto found = compiled_.find(source); found != compiled_.end()) {
        return found->second;
    }
    return compiled_.emplace(source, Pattern::compile(source)).first->second;
}

}  // namespace korvel
