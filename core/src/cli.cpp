#include "korvel/cli.hpp"

#include <unistd.h>

#include <cerrno>
#include <new>

#include "chain_schema.hpp"
#include "cli/check_report.hpp"
#include "cli/command_line.hpp"
#include "cli/live_report.hpp"
#include "cli/palette.hpp"
#include "cli/parameter_settings.hpp"
#include "cli/terminal_stream.hpp"
#include "korvel/chain_loader.hpp"
#include "korvel/interrupt.hpp"
#include "korvel/run_sequence.hpp"
#include "runner/descendants.hpp"

namespace korvel::cli {
namespace {

constexpr std::string_view kVersion = "0.9.0";
constexpr int kSignalStatusBase = 128;
/// The exit status of `--exit-code` after a document whose status is "nok".
constexpr int kChainFailedStatus = 2;

/// The colours of standard output and standard error.
struct Palettes {
    Palette out;
    Palette err;

    explicit Palettes(When when)
        : out(Palette::for_stream(when, STDOUT_FILENO)),
          err(Palette::for_stream(when, STDERR_FILENO)) {}
};

void print_banner(std::ostream& out, const Palette& colour) {
    out << colour.green << "korvel" << colour.reset << ' ' << kVersion << '\n';
}

void print_usage(std::ostream& out, const Palette& colour) {
    out << '\n'
        << colour.bold << "Usage" << colour.reset << ":\n"
        << "korvel <filename>\n"
        << '\n'
        << colour.bold << "Options" << colour.reset << ":\n"
        << "-h, --help     Print this help\n"
        << "-V, --version  Print version information\n"
        << "    --schema   Print the JSON Schema of chain files\n"
        << "    --check             Check the chain and report every problem; run nothing\n"
        << "    --set NAME=VALUE    Run with VALUE for the parameter NAME (repeatable)\n"
        << "    --exit-code         Exit with status 2 when the chain's status is \"nok\"\n"
        << "    --progress=WHEN     Show steps on standard error: auto, always or never\n"
        << "    --stream            Copy each step's output to standard error as it comes\n"
        << "    --color=WHEN        Colour: always (default), never, auto\n";
}

void print_error_report(std::ostream& err, const Palette& colour, std::string_view message) {
    err << '\n' << colour.red << "Error" << colour.reset << ": " << message << '\n';
}

/// Reports a run that ended without a document: the banner on `out`, then `message` on `err`.
int report_failure(std::ostream& out, std::ostream& err, const Palettes& colours,
                   std::string_view message) {
    print_banner(out, colours.out);
    out.flush();
    print_error_report(err, colours.err, message);
    return 1;
}

/// Reports that standard output could not be written; `error_number` 0 stands for an unknown
/// cause.
int report_output_failure(std::ostream& err, int error_number) {
    const std::error_code error(error_number == 0 ? EIO : error_number, std::system_category());
    print_error_report(err, Palette::for_stream(When::Always, STDERR_FILENO),
                       "Failed to write to standard output: " + describe_system_error(error));
    return 1;
}

/// Ends a run that a stop signal interrupted: quietly, with the status a shell reports for that
/// signal, and ending every process the run started, wherever it has gone. What was printed of
/// the document, if anything, is cut short.
int stopped_by(int signal) {
    runner::kill_descendants();
    return kSignalStatusBase + signal;
}

/// Tells a user at a terminal that arguments after the file name do nothing; scripts and logs
/// see the output they always did.
void warn_about_ignored(std::ostream& err, const std::vector<std::string>& ignored) {
    if (ignored.empty() || !is_terminal(STDERR_FILENO)) {
        return;
    }
    err << "korvel: warning: ignored argument" << (ignored.size() > 1 ? "s" : "");
    for (const std::string& arg : ignored) {
        err << " '" << arg << "'";
    }
    err << " (one chain file is read; parameters are set with --set NAME=VALUE)\n";
}

/// `--progress`: auto is live progress on a terminal, nothing elsewhere.
ProgressStyle progress_style(When when) {
    switch (when) {
        case When::Always:
            return ProgressStyle::Plain;
        case When::Never:
            return ProgressStyle::None;
        case When::Auto:
            break;
    }
    return is_capable_terminal(STDERR_FILENO) ? ProgressStyle::Live : ProgressStyle::None;
}

/// Runs a loaded chain, showing it on `err` as `options` ask.
std::expected<bool, KorvelError> run_reported(ChainHelper chain, const RunOptions& options,
                                              std::ostream& out, std::ostream& err) {
    const ProgressStyle style = progress_style(options.progress);
    if (style == ProgressStyle::None && !options.stream) {
        return run_sequence(std::move(chain), out);
    }
    // Progress is coloured only on a terminal: a log keeps plain text.
    const When colour = options.color == When::Never ? When::Never : When::Auto;
    LiveReport report(err, style, options.stream, Palette::for_stream(colour, STDERR_FILENO),
                      STDERR_FILENO);
    auto outcome = run_sequence(std::move(chain), out, report);
    report.close();
    return outcome;
}

/// Loads, adjusts and runs the chain of `line`; returns the exit status.
int run_chain(const CommandLine& line, std::ostream& out, std::ostream& err,
              const Palettes& colours) {
    warn_about_ignored(err, line.ignored);
    if (line.options.check) {
        return check_chain_file(line.file, line.options.settings, err);
    }
    interrupt::install_handlers();
    runner::adopt_orphans();
    auto chain = load_chain(line.file);
    std::expected<bool, KorvelError> outcome = false;
    if (!chain) {
        outcome = std::unexpected(std::move(chain.error()));
    } else if (auto set = apply_settings(line.options.settings, chain->parameters); !set) {
        return report_failure(out, err, colours, set.error());
    } else {
        outcome = run_reported(std::move(*chain), line.options, out, err);
    }
    if (const auto signal = interrupt::pending_signal()) {
        return stopped_by(*signal);
    }
    if (!outcome) {
        return report_failure(out, err, colours, outcome.error().text());
    }
    return !*outcome && line.options.exit_code ? kChainFailedStatus : 0;
}

int answer(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
    auto line = parse_command_line(args);
    if (!line) {
        return report_failure(out, err, Palettes(When::Always), line.error());
    }
    const Palettes colours(line->options.color);
    switch (line->request) {
        case Request::Usage:
            print_usage(out, colours.out);
            return 0;
        case Request::Help:
            print_banner(out, colours.out);
            print_usage(out, colours.out);
            return 0;
        case Request::Version:
            print_banner(out, colours.out);
            return 0;
        case Request::Schema:
            out << chain_schema();
            return 0;
        case Request::Run:
            break;
    }
    return run_chain(*line, out, err, colours);
}

}  // namespace

void print_version(std::ostream& out) {
    print_banner(out, Palette::for_stream(When::Always, STDOUT_FILENO));
}

std::expected<void, KorvelError> run(std::string path, std::ostream& out) {
    auto chain = load_chain(path);
    if (!chain) {
        return std::unexpected(std::move(chain.error()));
    }
    auto outcome = run_sequence(std::move(*chain), out);
    if (!outcome) {
        return std::unexpected(std::move(outcome.error()));
    }
    return {};
}

int main(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
    // A stream that is bad before anything was written has no open descriptor behind it: running
    // a chain whose document cannot be printed would only lose it.
    if (!out) {
        return report_output_failure(err, EBADF);
    }
    int status = 0;
    try {
        status = answer(args, out, err);
    } catch (const std::bad_alloc&) {
        // Unwinding has already stopped the running step's processes and removed its script.
        return report_failure(out, err, Palettes(When::Always), "Out of memory");
    }
    // After an error report the banner is not worth a second one.
    if ((status == 0 || status == kChainFailedStatus) && !out.flush()) {
        if (const auto signal = interrupt::pending_signal()) {
            return stopped_by(*signal);
        }
        // Nothing but releasing memory has happened since the write failed, so errno is still
        // that write's.
        return report_output_failure(err, errno);
    }
    return status;
}

}  // namespace korvel::cli
