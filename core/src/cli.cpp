#include "korvel/cli.hpp"

#include "korvel/chain_loader.hpp"
#include "korvel/interrupt.hpp"
#include "korvel/run_sequence.hpp"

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
        << "-V, --version  Print version information\n";
}

void print_error_report(std::ostream& err, const KorvelError& error) {
    err << '\n' << kRed << "Error" << kReset << ": " << error.text() << '\n';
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
    interrupt::install_handlers();
    auto outcome = run(std::string(first), out);
    // A stop signal ends the run quietly, with the status a shell reports for that signal.
    if (const auto signal = interrupt::pending_signal()) {
        return kSignalStatusBase + *signal;
    }
    if (!outcome) {
        print_version(out);
        out.flush();
        print_error_report(err, outcome.error());
        return 1;
    }
    return 0;
}

}  // namespace korvel::cli
