#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace korvel::testing {

/// The process id that a script wrote into `path`.
pid_t read_pid(const std::string& path);

/// Whether `pid` has ended (gone, or a zombie nobody reaped) within a few seconds: a killed
/// process may take a moment to die.
bool ended_soon(pid_t pid);

/// Waits a few seconds for a script to write its process id into `path`; 0 if it never does.
pid_t await_pid(const std::string& path);

/// The children of `pid` that have ended and wait to be reaped (zombies).
std::vector<pid_t> zombie_children(pid_t pid);

/// The living descendants of `pid` (zombies left out), found by walking /proc.
std::vector<pid_t> living_descendants(pid_t pid);

}  // namespace korvel::testing
