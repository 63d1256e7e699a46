#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "korvel/interpreter.hpp"
#include "process_probe.hpp"
#include "temp_dir.hpp"

namespace korvel::testing {

/// bash with no arguments, scripts ending in ".sh".
inline const Interpreter kBash{"bash", {}, ".sh"};

/// Sets (or, given nullopt, unsets) an environment variable and restores it when dropped.
class ScopedEnv {
  public:
    ScopedEnv(std::string name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_;
    std::optional<std::string> saved_;
};

/// Runs `body` in a forked child process and returns the text it produced, or a description of
/// how the child failed. Signal handlers and pending signals set by `body` stay in that child.
std::string in_child_process(const std::function<std::string()>& body);

/// Makes a new session whose controlling terminal, a fresh pseudo-terminal, is standard input,
/// with the calling process's group in its foreground: a shell's foreground job, as korvel sees
/// it. For a child of `in_child_process` only. Returns the terminal's master side (open, and
/// closed on exec), through which the test types, or -1 when that did not work.
int take_pseudo_terminal();

}  // namespace korvel::testing
