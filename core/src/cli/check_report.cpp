/*
 * Runs the checks behind `--check` on one chain file and prints what they find. `diagnose` parses
 * the text, surveys its keys, builds the chain records and applies the settings. It then adds the
 * chain's own problems and the run-time ones, each placed with `locate`. A failure while parsing,
 * building or applying settings ends the list early. `check_chain_file` sorts the result by place,
 * drops neighbouring repeats, and prints one line per problem and then the counts.
 */
#include "cli/check_report.hpp"

#include <algorithm>
#include <vector>

#include "check/diagnostic.hpp"
#include "check/key_survey.hpp"
#include "check/locate.hpp"
#include "check/run_time_problems.hpp"
#include "cli/parameter_settings.hpp"
#include "korvel/chain_loader.hpp"
#include "yaml/chain_records.hpp"
#include "yaml/event_reader.hpp"

namespace korvel::cli {
namespace {

using check::Diagnostic;
using check::Severity;

/// Validation and conversion messages stand alone; other errors keep the words that say what
/// they are.
std::string message_of(const KorvelError& error) {
    if (error.is<KorvelError::Validation>()) {
        return error.as<KorvelError::Validation>().message;
    }
    if (error.is<KorvelError::Execution>()) {
        return error.as<KorvelError::Execution>().message;
    }
    return error.text();
}

Diagnostic reading_error(const YamlError& error) {
    // A reading error with a key path reads as 'PATH: MESSAGE'; with an empty path the message
    // stands alone.
    std::string message = error.path.empty() ? error.message : error.path + ": " + error.message;
    return {Severity::Error, error.mark, std::move(message)};
}

void add_problems(const yaml::NodeTree& tree, std::vector<ChainProblem> problems,
                  std::vector<Diagnostic>& found) {
    for (ChainProblem& problem : problems) {
        // `locate` gives the last key reached along `where`, or no place for an empty path, which
        // sorts the problem last.
        found.push_back({Severity::Error, check::locate(tree, problem.where),
                         message_of(problem.error)});
    }
}

/// Everything wrong with the chain in `text`.
std::vector<Diagnostic> diagnose(const std::string& text,
                                 std::span<const ParameterSetting> settings) {
    auto tree = yaml::read_node_tree(text);
    if (!tree) {
        // Text that does not parse has no tree to survey, so this one error is the whole report.
        return {reading_error(tree.error())};
    }
    std::vector<Diagnostic> found = check::survey_keys(*tree);
    // The key warnings are gathered before records are built, so they are kept even when building
    // fails.
    auto helper = yaml::read_chain_helper(*tree);
    if (!helper) {
        found.push_back(reading_error(helper.error()));
        return found;
    }
    // Settings go into the parameters before the chain is built, so the check sees the values a
    // run would use. A bad setting has no place in the file and ends the list.
    if (auto set = apply_settings(settings, helper->parameters); !set) {
        found.push_back({Severity::Error, std::nullopt, set.error()});
        return found;
    }
    const Chain chain = Chain::from(std::move(*helper));
    add_problems(*tree, chain.problems(), found);
    add_problems(*tree, check::run_time_problems(chain), found);
    return found;
}

/// `message` on one line, as editors and CI annotations read one problem a line: each line
/// break, with the indentation after it, becomes one space.
std::string one_line(std::string_view message) {
    std::string line;
    line.reserve(message.size());
    for (std::size_t i = 0; i < message.size(); ++i) {
        if (message[i] != '\n') {
            line += message[i];
            continue;
        }
        // Spaces and tabs after a break are skipped: 'a', a line break, four spaces and then 'b'
        // becomes 'a b'.
        while (i + 1 < message.size() && (message[i + 1] == ' ' || message[i + 1] == '\t')) {
            ++i;
        }
        line += ' ';
    }
    return line;
}

/// File order, problems without a place last; one line for what an alias shows twice.
void put_in_order(std::vector<Diagnostic>& found) {
    auto place = [](const Diagnostic& d) {
        // A diagnostic without a mark gets the largest pair, so it sorts after every placed one.
        // stable_sort keeps the order of discovery among equal places.
        return d.mark ? std::pair{d.mark->line, d.mark->column}
                      : std::pair{SIZE_MAX, SIZE_MAX};
    };
    std::stable_sort(found.begin(), found.end(),
                     [&](const Diagnostic& a, const Diagnostic& b) { return place(a) < place(b); });
    // Drops a diagnostic that equals the one just before it in both place and message. Only
    // neighbours after sorting are compared.
    found.erase(std::unique(found.begin(), found.end(),
                            [&](const Diagnostic& a, const Diagnostic& b) {
                                return place(a) == place(b) && a.message == b.message;
                            }),
                found.end());
}

std::string counted(std::size_t count, std::string_view noun) {
    return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

}  // namespace

int check_chain_file(const std::string& path, std::span<const ParameterSetting> settings,
                     std::ostream& err) {
    std::vector<Diagnostic> found;
    if (auto text = read_chain_text(path); text) {
        found = diagnose(*text, settings);
    } else {
        // An unreadable file still goes through the report, as one error with no position.
        found.push_back({Severity::Error, std::nullopt, text.error().text()});
    }
    put_in_order(found);
    std::size_t errors = 0;
    for (const Diagnostic& diagnostic : found) {
        err << path;
        if (diagnostic.mark) {
            err << ':' << diagnostic.mark->line << ':' << diagnostic.mark->column;
        }
        const bool error = diagnostic.severity == Severity::Error;
        errors += error ? 1 : 0;
        err << (error ? ": error: " : ": warning: ") << one_line(diagnostic.message) << '\n';
    }
    if (found.empty()) {
        err << path << ": no problems found\n";
    } else {
        // Warnings are whatever is not an error: three diagnostics with one error print '1 error,
        // 2 warnings'.
        err << path << ": " << counted(errors, "error") << ", "
            << counted(found.size() - errors, "warning") << '\n';
    }
    return errors == 0 ? 0 : 1;
}

}  // namespace korvel::cli
