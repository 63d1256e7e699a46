#pragma once

#include <string>

namespace korvel::bench {

/// A chain of `steps` steps as a team would write it, about 180 bytes a step: each step has a
/// name, one or two inputs referring to a parameter or an earlier output, a two-line script
/// using them and one or two outputs. Every step's first output shares its pattern with the
/// other steps; the second one, on every other step, has a pattern of its own.
[[nodiscard]] std::string realistic_chain_text(int steps);

/// A chain of `steps` one-line bash steps that pass a number along: each step echoes
/// "value=" and one more than the previous step's captured value, starting from 1.
[[nodiscard]] std::string relay_chain_text(int steps);

/// A bash script doing the relay chain's work by hand: for each step it writes the step's script
/// to a file in the directory given as its first argument, runs it with `bash` in a command
/// substitution and takes the value out with `[[ =~ ]]`. Prints the last value as "value=N".
[[nodiscard]] std::string relay_bash_loop_text(int steps);

}  // namespace korvel::bench
