#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::cli {

/// The three-way choice of `--color` and `--progress`.
enum class When { Auto, Always, Never };

/// One `--set NAME=VALUE`.
struct ParameterSetting {
    std::string name;
    std::string value;
};

/// What the options ask of a chain run.
struct RunOptions {
    bool check = false;
    bool exit_code = false;
    bool stream = false;
    When progress = When::Auto;
    When color = When::Always;
    std::vector<ParameterSetting> settings;
};

/// What the first argument that is not an option asks for.
enum class Request { Usage, Help, Version, Schema, Run };

/// The parsed command line.
struct CommandLine {
    Request request = Request::Usage;
    /// The chain file's name for `Request::Run` ("-" for standard input).
    std::string file;
    RunOptions options;
    /// Arguments after the file name that are neither options nor their values.
    std::vector<std::string> ignored;
};

/// Parses `args` (`args[0]` is the program's name). Options may stand before or after the
/// file name; the first other argument decides the request as it always has ("-h", "--help",
/// "-V", "--version", "--schema", else the file name). After a help, version or schema request
/// only well-formed options still count; nothing else is read. Fails with the message of an error report for a misspelt
/// option, a missing or malformed value, or an option given twice.
[[nodiscard]] std::expected<CommandLine, std::string> parse_command_line(
    std::span<const std::string_view> args);

}  // namespace korvel::cli
