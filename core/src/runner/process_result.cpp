#include <array>
#include <string_view>

#include "runner/process_result.hpp"
#include "korvel/utf8.hpp"

namespace korvel::runner {
namespace {

/// Lines that PowerShell writes to standard error on its own account.
constexpr std::array<std::string_view, 2> kNoiseMarkers = {"[Perftrack", "NamedPipeIPC"};

bool is_noise(std::string_view line) {
    for (std::string_view marker : kNoiseMarkers) {
        if (line.find(marker) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

/// `text` without its noise lines; CR LF line ends come out as LF. The line feed that ends the
/// last line may go: the text is trimmed afterwards.
OutputText without_noise_lines(OutputText error_text) {
    std::string_view text = error_text;
    // Most standard error has neither, and is then kept as it is rather than copied.
    if (text.find('\r') == std::string_view::npos && !is_noise(text)) {
        return error_text;
    }
    OutputText kept;
    bool first = true;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (end != std::string_view::npos && line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (is_noise(line)) {
            continue;
        }
        if (!first) {
            kept.append("\n");
        }
        kept.append(line);
        first = false;
    }
    return kept;
}

std::optional<OutputText> trimmed_or_absent(OutputText text) {
    utf8::trim_white_space_in_place(text);
    if (text.empty()) {
        return std::nullopt;
    }
    return text;
}

}  // namespace

RunOutcome process_result(const ChildExit& exit, OutputText stdout_bytes,
                          OutputText stderr_bytes) {
    RunOutcome outcome;
    outcome.exit_code = exit.signal != 0 ? -1 : exit.exit_status;
    outcome.stdout = trimmed_or_absent(utf8::decode_lossy(std::move(stdout_bytes)));
    outcome.stderr =
        trimmed_or_absent(without_noise_lines(utf8::decode_lossy(std::move(stderr_bytes))));
    return outcome;
}

}  // namespace korvel::runner
