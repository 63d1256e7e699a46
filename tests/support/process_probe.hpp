#pragma once

#include <sys/types.h>

#include <string>

namespace korvel::testing {

/// The process id that a script wrote into `path`.
pid_t read_pid(const std::string& path);

/// Whether `pid` has ended (gone, or a zombie nobody reaped) within a few seconds: a killed
/// process may take a moment to die.
bool ended_soon(pid_t pid);

}  // namespace korvel::testing
