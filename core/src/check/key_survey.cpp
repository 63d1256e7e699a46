/*
 * Walks a chain file's node tree from the root and warns about keys the reader passes over without
 * a word. `Record` names the kind of mapping being looked at and so picks its list of known keys.
 * `record` checks a mapping's keys against that list and descends into the nested maps of chains
 * and steps. `map_of` visits each entry of such a map and flags names written twice, while `input`
 * applies an input's own ref-or-inline rules. Non-mapping nodes and non-scalar keys are skipped,
 * and warnings accumulate in the order their keys appear in the file.
 */
#include "check/key_survey.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <unordered_set>

#include "suggestion.hpp"
#include "yaml/scalar_typing.hpp"

namespace korvel::check {
namespace {

using yaml::NodeId;
using yaml::NodeKind;
using yaml::NodeTree;

// `Parameter` shares the "type"/"value" list and `Result` has only "ref".
enum class Record { Chain, Step, Interpreter, Parameter, Output, Result, Input };

// Each list serves both as the known-key check and as the candidates offered for a misspelt key.
constexpr std::array<std::string_view, 6> kChainKeys{"name",       "timeout", "interpreters",
                                                     "parameters", "steps",   "results"};
constexpr std::array<std::string_view, 6> kStepKeys{"name", "timeout", "inputs",
                                                    "type", "script",  "outputs"};
constexpr std::array<std::string_view, 3> kInterpreterKeys{"command", "args", "extension"};
constexpr std::array<std::string_view, 2> kValueKeys{"type", "value"};
constexpr std::array<std::string_view, 2> kOutputKeys{"pattern", "type"};
constexpr std::array<std::string_view, 1> kRefKeys{"ref"};
constexpr std::array<std::string_view, 3> kInputKeys{"ref", "type", "value"};

std::span<const std::string_view> known_keys(Record record) {
    switch (record) {
        case Record::Chain:
            return kChainKeys;
        case Record::Step:
            return kStepKeys;
        case Record::Interpreter:
            return kInterpreterKeys;
        case Record::Parameter:
            return kValueKeys;
        case Record::Output:
            return kOutputKeys;
        case Record::Result:
            return kRefKeys;
        case Record::Input:
            return kInputKeys;
    }
    return {};
}

std::string_view record_name(Record record) {
    switch (record) {
        case Record::Chain:
            return "chain";
        case Record::Step:
            return "step";
        case Record::Interpreter:
            return "interpreter";
        case Record::Parameter:
            return "parameter";
        case Record::Output:
            return "output";
        case Record::Result:
            return "result";
        case Record::Input:
            return "input";
    }
    return {};
}

/// Whether an input mapping is read as a reference: its `ref` is a scalar that types as text.
bool is_reference_input(const NodeTree& tree, NodeId id) {
    // Children alternate key and value, so `[k0, v0, k1, v1]` gives pairs at even indices. The
    // first scalar `ref` with a scalar value decides the answer.
    const auto children = tree.children(id);
    for (std::size_t i = 0; i < children.size(); i += 2) {
        const NodeId value = children[i + 1];
        if (tree.kind(children[i]) != NodeKind::Scalar || tree.text(children[i]) != "ref" ||
            tree.kind(value) != NodeKind::Scalar) {
            continue;
        }
        // Only a value that types as text makes the input a reference; a `ref` value that types as
        // anything else leaves the input inline.
        const auto typed =
            yaml::type_scalar(tree.text(value), tree.node(value).plain, tree.tag(value));
        return typed && std::holds_alternative<std::string_view>(*typed);
    }
    return false;
}

class Survey {
  public:
    explicit Survey(const NodeTree& tree) : tree_(tree) {}

    // `run` is callable only on a temporary, since it moves the warnings out; a `Survey` serves
    // one pass, as in `Survey(tree).run()`.
    std::vector<Diagnostic> run() && {
        record(tree_.root(), Record::Chain);
        return std::move(found_);
    }

  private:
    // Each warning carries the place of the key node it is about.
    void warn(NodeId at, std::string message) {
        found_.push_back({Severity::Warning, tree_.mark(at), std::move(message)});
    }
    void record(NodeId id, Record kind);
    void input(NodeId id);
    void map_of(NodeId id, Record item, std::string_view entry_name);
    void unknown_key(NodeId key, Record kind);

    const NodeTree& tree_;
    std::vector<Diagnostic> found_;
};

// A record of the wrong kind is left for the reader to report. Inputs are sent to `input` before
// the key list is consulted, because whether "type" and "value" belong depends on `ref`.
void Survey::record(NodeId id, Record kind) {
    if (tree_.kind(id) != NodeKind::Mapping) {
        return;
    }
    if (kind == Record::Input) {
        input(id);
        return;
    }
    const auto known = known_keys(kind);
    const auto children = tree_.children(id);
    for (std::size_t i = 0; i < children.size(); i += 2) {
        const NodeId key = children[i];
        const NodeId value = children[i + 1];
        if (tree_.kind(key) != NodeKind::Scalar) {
            continue;
        }
        const std::string_view name = tree_.text(key);
        // An unknown key's value is never descended into, so nothing inside it is warned about.
        if (std::find(known.begin(), known.end(), name) == known.end()) {
            unknown_key(key, kind);
        } else if (kind == Record::Chain && name == "interpreters") {
            map_of(value, Record::Interpreter, "interpreter");
        } else if (kind == Record::Chain && name == "parameters") {
            map_of(value, Record::Parameter, "parameter");
        } else if (kind == Record::Chain && name == "steps") {
            map_of(value, Record::Step, "step");
        } else if (kind == Record::Chain && name == "results") {
            map_of(value, Record::Result, "result");
        } else if (kind == Record::Step && name == "inputs") {
            map_of(value, Record::Input, "input");
        } else if (kind == Record::Step && name == "outputs") {
            map_of(value, Record::Output, "output");
        }
    }
}

void Survey::input(NodeId id) {
    const bool reference = is_reference_input(tree_, id);
    const auto children = tree_.children(id);
    for (std::size_t i = 0; i < children.size(); i += 2) {
        const NodeId key = children[i];
        if (tree_.kind(key) != NodeKind::Scalar) {
            continue;
        }
        const std::string_view name = tree_.text(key);
        // For a reference input, "type" and "value" draw an ignored-key warning. For an inline
        // one, "ref" does; for example, `{ref: 3, value: x}` is inline if `3` does not type as
        // text, so `ref` is warned about. Keys outside all three go through the unknown-key path.
        if (reference && (name == "type" || name == "value")) {
            warn(key, "key '" + std::string(name) +
                          "' is ignored: an input with 'ref' takes its value from the reference");
        } else if (!reference && name == "ref") {
            warn(key, "key 'ref' is ignored: it is not text, so the input is read as an inline "
                      "value");
        } else if (name != "ref" && name != "type" && name != "value") {
            unknown_key(key, Record::Input);
        }
    }
}

void Survey::map_of(NodeId id, Record item, std::string_view entry_name) {
    if (tree_.kind(id) != NodeKind::Mapping) {
        return;
    }
    // The views point into the tree's own text, which outlives this call. Every repeat after the
    // first is warned about, so a name written three times gives two warnings.
    std::unordered_set<std::string_view> seen;
    const auto children = tree_.children(id);
    for (std::size_t i = 0; i < children.size(); i += 2) {
        const NodeId key = children[i];
        if (tree_.kind(key) != NodeKind::Scalar) {
            continue;
        }
        if (!seen.insert(tree_.text(key)).second) {
            warn(key, std::string(entry_name) + " '" + std::string(tree_.text(key)) +
                          "' is written twice: this one replaces the earlier one");
        }
        // Every copy is surveyed, including those the reader replaces, so warnings can point
        // inside an entry that is later dropped.
        record(children[i + 1], item);
    }
}

void Survey::unknown_key(NodeId key, Record kind) {
    const std::string_view name = tree_.text(key);
    std::string message = "unknown " + std::string(record_name(kind)) + " key '" +
                          std::string(name) + "' is ignored";
    // The suggestion is drawn from the same list the key failed, giving messages such as "unknown
    // step key '…' is ignored; did you mean '…'?" only when `closest_spelling` returns one.
    if (const auto suggestion = closest_spelling(name, known_keys(kind))) {
        message += "; did you mean '" + std::string(*suggestion) + "'?";
    }
    warn(key, std::move(message));
}

}  // namespace

std::vector<Diagnostic> survey_keys(const NodeTree& tree) { return Survey(tree).run(); }

}  // namespace korvel::check
