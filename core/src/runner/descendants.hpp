#pragma once

#include <sys/types.h>

#include <cstdint>
#include <vector>

namespace korvel::runner {

/// A process as the system knows it: the id, and the boot-relative time it started, which
/// tells a process apart from a later one that reuses its id.
struct ProcessId {
    pid_t pid = 0;
    std::uint64_t start_ticks = 0;
    bool operator==(const ProcessId&) const = default;
};

/// Makes korvel a child subreaper: processes a step leaves behind, once their parent has ended,
/// become korvel's children instead of init's, so they stay within reach of a time limit or a
/// stop signal. Call once, before the first step.
void adopt_orphans();

/// korvel's living children (zombies left out), read from /proc.
[[nodiscard]] std::vector<ProcessId> living_children();

/// Kills every living descendant of korvel except those in the subtrees of `spared` (children
/// that were there before the step under way began), walking the process tree again until no
/// target is left, and reaps every ended child. Gives up after about two seconds, in case a
/// process cannot die (stuck in the kernel) or reproduces faster than it is killed.
void kill_descendants(const std::vector<ProcessId>& spared = {});

/// Reaps, without blocking, every ended child of korvel other than `running_step` (which its
/// owner reaps itself), so that orphans that come back and end leave no zombie.
void reap_orphans(pid_t running_step = 0);

}  // namespace korvel::runner
