#define PCRE2_CODE_UNIT_WIDTH 8
#include "korvel/pattern.hpp"

#include <pcre2.h>

#include <algorithm>
#include <array>
#include <limits>

#include "korvel/interrupt.hpp"
#include "korvel/utf8.hpp"
#include "pattern/pattern_fault.hpp"
#include "pattern/search_deadline.hpp"
#include "pattern/translation.hpp"

namespace korvel {
namespace {

struct CodeDeleter {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct CompileContextDeleter {
    void operator()(pcre2_compile_context* context) const { pcre2_compile_context_free(context); }
};
struct MatchContextDeleter {
    void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};
struct JitStackDeleter {
    void operator()(pcre2_jit_stack* stack) const { pcre2_jit_stack_free(stack); }
};
struct MatchDataDeleter {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

using CodePtr = std::unique_ptr<pcre2_code, CodeDeleter>;
using CompileContextPtr = std::unique_ptr<pcre2_compile_context, CompileContextDeleter>;
using MatchContextPtr = std::unique_ptr<pcre2_match_context, MatchContextDeleter>;
using JitStackPtr = std::unique_ptr<pcre2_jit_stack, JitStackDeleter>;
using MatchDataPtr = std::unique_ptr<pcre2_match_data, MatchDataDeleter>;

// '$' only at the very end unless (?m); with (?m), '^' also after a final line feed.
// The offset limit bounds each window of a search (see `SearchWindow`).
constexpr std::uint32_t compile_options = PCRE2_UTF | PCRE2_DOLLAR_ENDONLY | PCRE2_ALT_CIRCUMFLEX |
                                          PCRE2_NEVER_BACKSLASH_C | PCRE2_USE_OFFSET_LIMIT;

constexpr std::string_view out_of_memory = "out of memory for the regular expression engine";

std::string pcre2_message(int code) {
    std::array<PCRE2_UCHAR, 256> buffer{};
    if (pcre2_get_error_message(code, buffer.data(), buffer.size()) < 0) {
        return "error " + std::to_string(code);
    }
    return reinterpret_cast<const char*>(buffer.data());
}

bool is_limit_error(int code) {
    return code == PCRE2_ERROR_MATCHLIMIT || code == PCRE2_ERROR_DEPTHLIMIT ||
           code == PCRE2_ERROR_HEAPLIMIT || code == PCRE2_ERROR_JIT_STACKLIMIT;
}

/// Where a walk over every match goes on after the match `whole`: one character past an empty
/// one (past the end of `subject` when it ends there).
std::size_t resume_after(std::string_view subject, Span whole) {
    if (whole.end > whole.begin) {
        return whole.end;
    }
    return whole.end +
           (whole.end < subject.size() ? utf8::decode_at(subject, whole.end).length : 1);
}

/// Compiles the translation of `pattern`; a fault is described in terms of `pattern`.
std::expected<CodePtr, std::string> compile_translation(
    std::string_view pattern, const pattern_engine::TranslatedPattern& translated) {
    const CompileContextPtr compile_context(pcre2_compile_context_create(nullptr));
    if (!compile_context) {
        return std::unexpected(std::string(out_of_memory));
    }
    pcre2_set_newline(compile_context.get(), PCRE2_NEWLINE_LF);
    int error_code = 0;
    PCRE2_SIZE error_offset = 0;
    const std::string& text = translated.text();
    CodePtr code(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(),
                               compile_options, &error_code, &error_offset, compile_context.get()));
    // PCRE2's own bound on compiled code (its internal link size) may be met before ours.
    if (!code && error_code == PCRE2_ERROR_PATTERN_TOO_LARGE) {
        return std::unexpected(pattern_engine::size_limit_text(Pattern::size_limit));
    }
    if (!code) {
        return std::unexpected(pattern_engine::describe_fault(
            pattern, {translated.user_offset(error_offset), pcre2_message(error_code)}));
    }
    std::size_t compiled_size = 0;
    pcre2_pattern_info(code.get(), PCRE2_INFO_SIZE, &compiled_size);
    if (compiled_size > Pattern::size_limit) {
        return std::unexpected(pattern_engine::size_limit_text(Pattern::size_limit));
    }
    return code;
}

/// One search by PCRE2's return convention, for a match starting from `start` up to
/// `last_start`. The JIT starts on a small stack; only a search that needs more pays for a
/// larger one, as large as the interpreter's heap limit.
int search(const pcre2_code* code, pcre2_match_context* limits, std::string_view subject,
           std::size_t start, std::size_t last_start, std::uint32_t options,
           pcre2_match_data* data) {
    pcre2_set_offset_limit(limits, last_start);
    const auto run = [&](pcre2_match_context* context) {
        return pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(),
                           start, PCRE2_NO_UTF_CHECK | options, data, context);
    };
    const int result = run(limits);
    if (result != PCRE2_ERROR_JIT_STACKLIMIT) {
        return result;
    }
    const JitStackPtr stack(
        pcre2_jit_stack_create(32 * 1024, std::size_t{Pattern::heap_limit_kib} * 1024, nullptr));
    const MatchContextPtr context(pcre2_match_context_copy(limits));
    if (!stack || !context) {
        return result;
    }
    pcre2_jit_stack_assign(context.get(), nullptr, stack.get());
    return run(context.get());
}

/// The match and the user's groups (not the translation's hidden ones).
Match read_match(pcre2_match_data* data, const std::vector<std::uint32_t>& user_groups) {
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    Match found;
    const auto add = [&](std::uint32_t group) {
        const PCRE2_SIZE begin = ovector[2 * group];
        if (begin == PCRE2_UNSET) {
            found.groups.emplace_back();
        } else {
            found.groups.push_back(Span{begin, ovector[2 * group + 1]});
        }
    };
    add(0);
    for (const std::uint32_t group : user_groups) {
        add(group);
    }
    return found;
}

/// The iteration check of a loop: fails an iteration that matched nothing unless it is the
/// first of its loop. `starts` is the `CaptureLayout::loop_starts` of the pattern.
int check_iteration(const pcre2_callout_block* block, const std::vector<std::uint32_t>& starts) {
    const std::uint32_t loop_group = starts[block->callout_number - 1];
    const PCRE2_SIZE loop_start = block->offset_vector[2 * loop_group];
    const PCRE2_SIZE iteration_start = block->offset_vector[2 * (loop_group + 1)];
    return block->current_position == iteration_start && iteration_start != loop_start ? 1 : 0;
}

/// What the callouts of one pattern need: its loops, and the end of the search under way.
struct CalloutState {
    const std::vector<std::uint32_t>* loop_starts = nullptr;
    SearchDeadline deadline;
};

/// Whether the search should end now: its time is up, or korvel has been asked to stop, which
/// must not wait for a slow search to run its course.
bool search_should_end(const SearchDeadline& deadline) {
    return deadline.passed() || interrupt::pending_signal().has_value();
}

int on_callout(pcre2_callout_block* block, void* data) {
    auto& state = *static_cast<CalloutState*>(data);
    // A negative answer abandons the search, which then reports this code.
    if (state.deadline.now_and_then() && search_should_end(state.deadline)) {
        return PCRE2_ERROR_MATCHLIMIT;
    }
    return check_iteration(block, *state.loop_starts);
}

/// The end of a window of `bytes` from `start`: a character boundary past `start`, or the end
/// of `subject`.
std::size_t window_end(std::string_view subject, std::size_t start, std::size_t bytes) {
    std::size_t end = std::min(subject.size(), start + bytes);
    while (end < subject.size() && (static_cast<unsigned char>(subject[end]) & 0xC0) == 0x80) {
        ++end;
    }
    return end;
}

/// The matching limit of one attempt at a start position. A pattern such as `START(.*)END`
/// backtracks once per byte after its match, so a fixed limit would refuse a search whose cost
/// only grows with the output; eight steps per byte of the subject leave every such search alone,
/// while the deadline ends one that backtracks without end.
std::uint32_t match_limit_for(std::size_t subject_size) {
    constexpr std::uint64_t steps_per_byte = 8;
    const std::uint64_t scaled =
        std::max<std::uint64_t>(Pattern::match_limit, steps_per_byte * subject_size);
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(scaled, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

struct Pattern::Compiled {
    std::string source;
    CodePtr code;
    MatchContextPtr match_context;
    pattern_engine::CaptureLayout captures;
    CalloutState callouts;
    // JIT compiling costs more than checking a pattern, so it waits for the first search.
    bool jit_tried = false;
    bool jit_compiled = false;
    // Made at the first search and kept: many searches of one pattern (the placeholder scan
    // makes one per "{{") would otherwise each allocate their own.
    MatchDataPtr match_data;
    // Fitted anew by each search, and kept over the searches of a walk over every match.
    SearchWindow window;
};

Pattern::Pattern(std::unique_ptr<Compiled> compiled) : compiled_(std::move(compiled)) {}
Pattern::Pattern(Pattern&&) noexcept = default;
Pattern& Pattern::operator=(Pattern&&) noexcept = default;
Pattern::~Pattern() = default;

std::expected<Pattern, std::string> Pattern::compile(std::string_view pattern) {
    const auto translated = pattern_engine::translate(pattern);
    if (!translated) {
        return std::unexpected(pattern_engine::describe_fault(pattern, translated.error()));
    }
    auto code = compile_translation(pattern, translated->text);
    if (!code) {
        return std::unexpected(code.error());
    }
    MatchContextPtr match_context(pcre2_match_context_create(nullptr));
    if (!match_context) {
        return std::unexpected(std::string(out_of_memory));
    }
    pcre2_set_heap_limit(match_context.get(), heap_limit_kib);
    auto compiled = std::make_unique<Compiled>(Compiled{std::string(pattern),
                                                        std::move(*code),
                                                        std::move(match_context),
                                                        translated->captures,
                                                        {},
                                                        false,
                                                        false,
                                                        nullptr,
                                                        {}});
    compiled->callouts.loop_starts = &compiled->captures.loop_starts;
    pcre2_set_callout(compiled->match_context.get(), on_callout, &compiled->callouts);
    return Pattern(std::move(compiled));
}

std::expected<std::optional<Match>, std::string> Pattern::find(std::string_view subject,
                                                               std::size_t start) const {
    compiled_->window = fresh_window();
    return find_before(subject, start, search_deadline(subject.size()));
}

SearchWindow Pattern::fresh_window() const {
    prepare_jit();
    return compiled_->jit_compiled ? SearchWindow() : SearchWindow::doubling();
}

void Pattern::prepare_jit() const {
    if (!compiled_->jit_tried) {
        // Without JIT support (or memory for it) the interpreter matches alike, only slower.
        compiled_->jit_compiled = pcre2_jit_compile(compiled_->code.get(), PCRE2_JIT_COMPLETE) == 0;
        compiled_->jit_tried = true;
    }
}

std::expected<std::optional<Match>, std::string> Pattern::match_at(std::string_view subject,
                                                                   std::size_t at) const {
    if (at > subject.size()) {
        return std::nullopt;
    }
    const int result = search_once(subject, at, PCRE2_UNSET,
                                   std::chrono::steady_clock::time_point::max(), PCRE2_ANCHORED);
    return read_result(result);
}

std::expected<std::optional<Match>, std::string> Pattern::find_before(
    std::string_view subject, std::size_t start,
    std::chrono::steady_clock::time_point deadline) const {
    if (start > subject.size()) {
        return std::nullopt;
    }
    SearchWindow& window = compiled_->window;
    for (;;) {
        const std::size_t end = window_end(subject, start, window.bytes());
        const bool last = end == subject.size();
        const auto began = std::chrono::steady_clock::now();
        const int result = search_once(subject, start, last ? PCRE2_UNSET : end - 1, deadline, 0);
        if (result != PCRE2_ERROR_NOMATCH || last) {
            return read_result(result);
        }
        if (search_should_end(SearchDeadline(deadline))) {
            return read_result(PCRE2_ERROR_MATCHLIMIT);
        }
        window.took(std::chrono::steady_clock::now() - began);
        start = end;
    }
}

int Pattern::search_once(std::string_view subject, std::size_t start, std::size_t last_start,
                         std::chrono::steady_clock::time_point deadline,
                         std::uint32_t options) const {
    prepare_jit();
    if (!compiled_->match_data) {
        compiled_->match_data.reset(
            pcre2_match_data_create_from_pattern(compiled_->code.get(), nullptr));
    }
    if (!compiled_->match_data) {
        return PCRE2_ERROR_NOMEMORY;
    }
    compiled_->callouts.deadline = SearchDeadline(deadline);
    const std::uint32_t limit = match_limit_for(subject.size());
    pcre2_set_match_limit(compiled_->match_context.get(), limit);
    pcre2_set_depth_limit(compiled_->match_context.get(), limit);
    return search(compiled_->code.get(), compiled_->match_context.get(), subject, start, last_start,
                  options, compiled_->match_data.get());
}

std::expected<std::optional<Match>, std::string> Pattern::read_result(int result) const {
    if (result == PCRE2_ERROR_NOMATCH) {
        return std::nullopt;
    }
    if (result == PCRE2_ERROR_NOMEMORY && !compiled_->match_data) {
        return std::unexpected(std::string(out_of_memory));
    }
    if (is_limit_error(result)) {
        return std::unexpected("pattern '" + compiled_->source + "' exceeded the matching limit");
    }
    if (result < 0) {
        return std::unexpected("pattern '" + compiled_->source +
                               "' could not be matched: " + pcre2_message(result));
    }
    return read_match(compiled_->match_data.get(), compiled_->captures.user_groups);
}

std::expected<std::vector<Match>, std::string> Pattern::find_all(std::string_view subject) const {
    std::vector<Match> matches;
    std::size_t start = 0;
    // One budget for the whole walk, however many matches it finds.
    const auto deadline = search_deadline(subject.size());
    compiled_->window = fresh_window();
    while (start <= subject.size()) {
        auto found = find_before(subject, start, deadline);
        if (!found) {
            return std::unexpected(found.error());
        }
        if (!*found) {
            break;
        }
        const Span whole = (*found)->whole();
        matches.push_back(std::move(**found));
        start = resume_after(subject, whole);
    }
    return matches;
}

std::size_t Pattern::capture_count() const { return compiled_->captures.user_groups.size(); }

const std::string& Pattern::source() const { return compiled_->source; }

}  // namespace korvel
