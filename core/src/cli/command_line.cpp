/*
 * Turns the program's arguments into a CommandLine: a request, at most one chain file, the
 * options, and the arguments left over. `Parser` first offers each argument to `option`. An
 * argument not taken as an option becomes the subject through `positional`, and later ones are
 * kept as ignored. Each option may be given once, and `--set` may repeat with distinct names.
 * Errors come back as a message.
 */
#include "cli/command_line.hpp"

#include <array>
#include <optional>

#include "suggestion.hpp"

namespace korvel::cli {
namespace {

// The long options `option` accepts, used as candidates for spelling hints.
constexpr std::array<std::string_view, 6> kOptionNames{"check", "set",    "exit-code",
                                                        "progress", "stream", "color"};

using Parsed = std::expected<void, std::string>;

std::unexpected<std::string> refuse(std::string message) {
    return std::unexpected(std::move(message));
}

std::string quoted(std::string_view text) {
    std::string quoted(1, '\'');
    quoted.append(text).push_back('\'');
    return quoted;
}

/// "--name"; built by appending, which GCC 12 does not mistake for an overlapping copy.
std::string long_option(std::string_view name) {
    std::string option("--");
    option.append(name);
    return option;
}

std::optional<When> when_from(std::string_view text) {
    if (text == "auto") {
        return When::Auto;
    }
    if (text == "always") {
        return When::Always;
    }
    if (text == "never") {
        return When::Never;
    }
    return std::nullopt;
}

/// Reads the arguments one by one, keeping what the options said so far.
class Parser {
  public:
    explicit Parser(std::span<const std::string_view> args) : args_(args) {}

    std::expected<CommandLine, std::string> parse();

  private:
    /// Handles `arg` when it is one of the options or a misspelling of one; `handled` tells
    /// which.
    Parsed option(std::string_view arg, bool& handled);
    Parsed flag(std::string_view name, std::optional<std::string_view> value, bool& target);
    Parsed when(std::string_view name, std::optional<std::string_view> value, When& target,
                bool& given);
    Parsed setting(std::optional<std::string_view> value);
    void positional(std::string_view arg);

    std::span<const std::string_view> args_;
    // Starts at 1, so index 0, the program name, is never read.
    std::size_t next_ = 1;
    CommandLine line_;
    // Set by the first positional argument. While it names a Help, Version or Schema request,
    // later errors are dropped.
    bool subject_seen_ = false;
    // `--progress` and `--color` write into a When that already holds a default, so a repeat is
    // caught by these flags.
    bool progress_given_ = false;
    bool color_given_ = false;
};

std::expected<CommandLine, std::string> Parser::parse() {
    while (next_ < args_.size()) {
        const std::string_view arg = args_[next_++];
        // After a help, version or schema request the rest is not the user's concern any more:
        // a well-formed option still counts (`--help --color=never`), nothing else is read.
        const bool answered = subject_seen_ && line_.request != Request::Run;
        bool handled = false;
        if (auto parsed = option(arg, handled); !parsed && !answered) {
            return std::unexpected(std::move(parsed.error()));
        }
        // An argument that is neither taken as an option nor arriving after an answered request
        // counts as positional.
        if (!handled && !answered) {
            positional(arg);
        }
    }
    // With nothing past the program name, the default CommandLine is returned. With any arguments
    // at all, one of them must have been a subject.
    if (!subject_seen_ && args_.size() > 1) {
        return refuse("No chain file given: korvel [OPTIONS] <filename>");
    }
    return std::move(line_);
}

Parsed Parser::option(std::string_view arg, bool& handled) {
    if (!arg.starts_with("--")) {
        return {};
    }
    const std::string_view body = arg.substr(2);
    // '--color=never' splits into name 'color' and value 'never'. A bare '--set' has no value,
    // unlike '--set=', whose value is empty.
    const std::size_t equals = body.find('=');
    const std::string_view name = body.substr(0, equals);
    std::optional<std::string_view> value;
    if (equals != std::string_view::npos) {
        value = body.substr(equals + 1);
    }
    handled = true;
    if (name == "check") {
        return flag(name, value, line_.options.check);
    }
    if (name == "exit-code") {
        return flag(name, value, line_.options.exit_code);
    }
    if (name == "stream") {
        return flag(name, value, line_.options.stream);
    }
    if (name == "progress") {
        return when(name, value, line_.options.progress, progress_given_);
    }
    if (name == "color") {
        return when(name, value, line_.options.color, color_given_);
    }
    if (name == "set") {
        return setting(value);
    }
    // An unknown name close to a known one is refused with a hint. Otherwise it falls through to
    // `positional`, where --help, --version and --schema are recognised.
    handled = false;
    if (const auto suggestion = closest_spelling(name, kOptionNames)) {
        return refuse("Unknown option " + quoted(arg) + ": did you mean " +
                      quoted(long_option(*suggestion)) + "?");
    }
    return {};
}

Parsed Parser::flag(std::string_view name, std::optional<std::string_view> value, bool& target) {
    const std::string option = long_option(name);
    if (value) {
        return refuse("Option " + quoted(option) + " takes no value");
    }
    if (target) {
        return refuse("Option " + quoted(option) + " is given twice");
    }
    target = true;
    return {};
}

Parsed Parser::when(std::string_view name, std::optional<std::string_view> value, When& target,
                    bool& given) {
    const std::string option = long_option(name);
    const std::string usage = option + "=auto, " + option + "=always or " + option + "=never";
    // The value must be attached with '='; '--color never' is refused, not read as two arguments.
    if (!value) {
        return refuse("Option " + quoted(option) + " needs a value: " + usage);
    }
    const auto chosen = when_from(*value);
    if (!chosen) {
        return refuse("Option " + quoted(option) + " does not take " + quoted(*value) +
                      ": use " + usage);
    }
    // The value is checked before the repeat, so a bad second value is reported as a bad value.
    if (given) {
        return refuse("Option " + quoted(option) + " is given twice");
    }
    given = true;
    target = *chosen;
    return {};
}

Parsed Parser::setting(std::optional<std::string_view> value) {
    if (!value) {
        // Without '=', the next argument is consumed as the value, so `parse` skips it: '--set
        // x=1'.
        if (next_ >= args_.size()) {
            return refuse("Option '--set' needs NAME=VALUE");
        }
        value = args_[next_++];
    }
    const std::size_t equals = value->find('=');
    // Everything up to the first '=' is the name. 'a=b=c' sets 'a' to 'b=c', and 'x=' sets an
    // empty value. '=1' and 'x' are refused.
    if (equals == std::string_view::npos || equals == 0) {
        return refuse("Option '--set' needs NAME=VALUE, not " + quoted(*value));
    }
    ParameterSetting setting{std::string(value->substr(0, equals)),
                             std::string(value->substr(equals + 1))};
    // A repeated name is refused rather than letting the later value win.
    for (const ParameterSetting& earlier : line_.options.settings) {
        if (earlier.name == setting.name) {
            return refuse("Parameter " + quoted(setting.name) + " is set twice");
        }
    }
    line_.options.settings.push_back(std::move(setting));
    return {};
}

void Parser::positional(std::string_view arg) {
    // Every later positional argument is kept in `ignored` for the caller to warn about.
    if (subject_seen_) {
        line_.ignored.emplace_back(arg);
        return;
    }
    subject_seen_ = true;
    if (arg == "-h" || arg == "--help") {
        line_.request = Request::Help;
    } else if (arg == "-V" || arg == "--version") {
        line_.request = Request::Version;
    } else if (arg == "--schema") {
        line_.request = Request::Schema;
    } else {
        line_.request = Request::Run;
        // Any other first positional argument, even one starting with a single '-', is taken as
        // the chain file.
        line_.file = std::string(arg);
    }
}

}  // namespace

std::expected<CommandLine, std::string> parse_command_line(std::span<const std::string_view> args) {
    return Parser(args).parse();
}

}  // namespace korvel::cli
