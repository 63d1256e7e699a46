#include "korvel/cli.hpp"

#include <cerrno>
#include <new>

#include "chain_schema.hpp"
#include "korvel/chain_loader.hpp"
#include "korvel/interrupt.hpp"
#include "korvel/run_sequence.hpp"
#include "runner/descendants.hpp"

namespace korvel::cli {
namespace {

constexpr std::string_view kGreen = "\x1b[92m";
constexpr std::string_view kRed = "\x1b[31m";
constexpr std::string_view kBold = "\x1b[1m";
constexpr std::string_view kReset = "\x1b[0m";
constexpr std::string_view kVersion = "0.9.0";
constexpr int kSignalStatusBase = 128;

void print_usage(std::ostream& out) {
    out << '\n'
        << kBold << "Usage" << kReset << ":\n"
        << "korvel <filename>\n"
        << '\n'
        << kBold << "Options" << kReset << ":\n"
        << "-h, --help     Print this help\n"
        << "-V, --version  Print version information\n"
        << "    --schema   Print the JSON Schema of chain files\n";
}

void print_error_report(std::ostream& err, std::string_view message) {
    err << '\n' << kRed << "Error" << kReset << ": " << message << '\n';
}

/// Reports a run that ended without a document: the banner on `out`, then `message` on `err`.
int report_failure(std::ostream& out, std::ostream& err, std::string_view message) {
    print_version(out);
    out.flush();
    print_error_report(err, message);
    return 1;
}

/// Reports that standard output could not be written; `error_number` 0 stands for an unknown
/// cause.
int report_output_failure(std::ostream& err, int error_number) {
    const std::error_code error(error_number == 0 ? EIO : error_number, std::system_category());
    print_error_report(err, "Failed to write to standard output: " + describe_system_error(error));
    return 1;
}

/// Ends a run that a stop signal interrupted: quietly, with the status a shell reports for that
/// signal, and ending every process the run started, wherever it has gone. What was printed of
/// the document, if anything, is cut short.
int stopped_by(int signal) {
    runner::kill_descendants();
    return kSignalStatusBase + signal;
}

int answer(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
    if (args.size() < 2) {
        print_usage(out);
        return 0;
    }
    const std::string_view first = args[1];
    if (first == "-h" || first == "--help") {
        print_version(out);
        print_usage(out);
        return 0;
    }
    if (first == "-V" || first == "--version") {
        print_version(out);
        return 0;
    }
    if (first == "--schema") {
        out << chain_schema();
        return 0;
    }
    interrupt::install_handlers();
    runner::adopt_orphans();
    auto outcome = run(std::string(first), out);
    if (const auto signal = interrupt::pending_signal()) {
        return stopped_by(*signal);
    }
    if (!outcome) {
        return report_failure(out, err, outcome.error().text());
    }
    return 0;
}

}  // namespace

void print_version(std::ostream& out) {
    out << kGreen << "korvel" << kReset << ' ' << kVersion << '\n';
}

std::expected<void, KorvelError> run(std::string path, std::ostream& out) {
    auto chain = load_chain(path);
    if (!chain) {
        return std::unexpected(std::move(chain.error()));
    }
    return run_sequence(std::move(*chain), out);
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
        return report_failure(out, err, "Out of memory");
    }
    // After an error report the banner is not worth a second one.
    if (status == 0 && !out.flush()) {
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
