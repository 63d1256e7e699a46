#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "process_probe.hpp"
#include "run_korvel.hpp"

namespace korvel::testing {
namespace {

using Clock = std::chrono::steady_clock;

/// Runs `chain_text` from a fresh directory with its own TMPDIR; `while_running` gets korvel's
/// process id. Checks that no script file is left behind, unless korvel was killed outright.
KorvelRun run_contained(const std::string& chain_text,
                        const std::function<void(pid_t)>& while_running = {}) {
    const TempDir dir;
    const TempDir tmp;
    KorvelOptions options = with_tmpdir(tmp.path());
    options.while_running = while_running;
    KorvelRun run = run_korvel({dir.write("chain.yaml", chain_text)}, options);
    if (run.signal != SIGKILL) {
        EXPECT_EQ(tmp.entries(), std::vector<std::string>{});
    }
    return run;
}

/// A bash script that starts, in every way a process can leave a step's process group, a
/// process that would sleep for ten minutes, writes each one's id under `work`, then sleeps.
std::string escaping_script(const std::string& work) {
    return "      setsid sleep 600 & echo $! > " + work + "/new_session\n" +
           "      set -m; sleep 600 & echo $! > " + work + "/job; set +m\n" +
           "      (sleep 600 & echo $! > " + work + "/orphan)\n" +
           "      echo $$ > " + work + "/step; sleep 600\n";
}

const std::vector<std::string> kEscapeNames = {"new_session", "job", "orphan", "step"};

void expect_all_ended(const TempDir& work) {
    for (const std::string& name : kEscapeNames) {
        const pid_t pid = read_pid(work.path() + "/" + name);
        ASSERT_GT(pid, 0) << name;
        EXPECT_TRUE(ended_soon(pid)) << name;
        if (!ended_soon(pid)) {
            ::kill(pid, SIGKILL);
        }
    }
}

TEST(Containment, ATimedOutStepKeepsWhatItPrinted) {
    const KorvelRun run = run_contained(R"(steps:
  hangs:
    type: bash
    timeout: 1
    script: echo waiting for the lock; echo 'lock held by pid 42' >&2; sleep 30
)");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(without_durations(run.out), R"({
  "duration_ms": 0,
  "steps": {
    "hangs": {
      "name": null,
      "duration_ms": 0,
      "exit_code": 1,
      "stdout": "waiting for the lock",
      "stderr": "lock held by pid 42",
      "error": {
        "type": "Timeout",
        "data": {
          "context": "Step execution timed out",
          "timeout_secs": 1
        }
      }
    }
  },
  "errors": [
    {
      "type": "StepExecution",
      "data": {
        "step": "hangs",
        "reason": "Step execution timed out timeout after 1s"
      }
    }
  ],
  "status": "nok"
}
)");
}

// The step's own process moves into korvel's group, out of reach of a kill of the step's group.
constexpr std::string_view kGroupLeaver = R"(interpreters:
  perl: {command: perl, args: [], extension: .pl}
steps:
  leaves:
    type: perl
    timeout: TIMEOUT
    script: |
      open(my $f, '>', 'WORK/step'); print $f "$$\n"; close($f);
      setpgrp(0, getpgrp(getppid())) or die;
      sleep 10;
)";

std::string group_leaver(const TempDir& work, const std::string& timeout) {
    std::string chain(kGroupLeaver);
    chain.replace(chain.find("TIMEOUT"), 7, timeout);
    chain.replace(chain.find("WORK"), 4, work.path());
    return chain;
}

TEST(Containment, AStepThatLeavesItsGroupIsStoppedAtItsLimit) {
    const TempDir work;
    const auto start = Clock::now();
    const KorvelRun run = run_contained(group_leaver(work, "1"));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("Step execution timed out"), std::string::npos) << run.out;
    EXPECT_TRUE(ended_soon(read_pid(work.path() + "/step")));
}

TEST(Containment, AStepThatLeavesItsGroupDoesNotHoldOffAStopSignal) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        const TempDir work;
        Clock::time_point signalled;
        const KorvelRun run = run_contained(group_leaver(work, "60"), [&](pid_t korvel) {
            ASSERT_GT(await_pid(work.path() + "/step"), 0);
            // The step needs a moment to move to korvel's group after writing its id.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            signalled = Clock::now();
            ::kill(korvel, signal);
        });
        EXPECT_LT(Clock::now() - signalled, std::chrono::seconds(3)) << signal;
        EXPECT_EQ(run.status, 128 + signal);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(ended_soon(read_pid(work.path() + "/step"))) << signal;
    }
}

TEST(Containment, ProcessesThatLeaveTheStepGroupDoNotOutliveItsLimit) {
    const TempDir work;
    const KorvelRun run = run_contained("steps:\n  escapes:\n    type: bash\n    timeout: 1\n"
                                        "    script: |\n" +
                                        escaping_script(work.path()));
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("Step execution timed out"), std::string::npos) << run.out;
    expect_all_ended(work);
}

TEST(Containment, ProcessesThatLeaveTheStepGroupDoNotOutliveAStopSignal) {
    const TempDir work;
    const KorvelRun run = run_contained(
        "steps:\n  escapes:\n    type: bash\n    script: |\n" + escaping_script(work.path()),
        [&](pid_t korvel) {
            ASSERT_GT(await_pid(work.path() + "/step"), 0);
            ::kill(korvel, SIGTERM);
        });
    EXPECT_EQ(run.status, 143);
    expect_all_ended(work);
}

// What a step that ended normally leaves in the background goes on running, even when a later
// step times out: it may be a server the later steps use.
TEST(Containment, ALaterTimeoutSparesWhatAnEarlierStepLeftRunning) {
    const TempDir work;
    const std::string background = work.path() + "/server";
    const KorvelRun run = run_contained(R"(steps:
  start_server:
    type: bash
    script: sleep 600 >/dev/null 2>&1 & echo $! > )" + background + R"(
  hangs:
    type: bash
    timeout: 1
    script: sleep 30
)");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("Step execution timed out"), std::string::npos) << run.out;
    const pid_t server = read_pid(background);
    ASSERT_GT(server, 0);
    EXPECT_EQ(::kill(server, 0), 0) << "the earlier step's background process is left alone";
    ::kill(server, SIGKILL);
}

TEST(Containment, TheStepDiesWithKorvel) {
    const TempDir work;
    const std::string step_pid = work.path() + "/step";
    const KorvelRun run =
        run_contained("steps:\n  waits:\n    type: bash\n    script: echo $$ > " + step_pid +
                          "; sleep 30\n",
                      [&](pid_t korvel) {
                          ASSERT_GT(await_pid(step_pid), 0);
                          ::kill(korvel, SIGKILL);
                      });
    EXPECT_EQ(run.signal, SIGKILL);
    EXPECT_TRUE(ended_soon(read_pid(step_pid)));
    // The step's own children outlive a korvel killed outright (as its guide says); the rest of
    // the step's group is the test's to end.
    ::kill(-read_pid(step_pid), SIGKILL);
}

// Orphans come back to korvel; those that end must not stay zombies until the step ends.
TEST(Containment, OrphansThatEndAreReapedWhileTheStepRuns) {
    const TempDir work;
    const std::string ready = work.path() + "/ready";
    std::vector<pid_t> zombies_seen;
    const KorvelRun run = run_contained(
        "steps:\n  spawns:\n    type: bash\n    script: |\n"
        "      for i in $(seq 20); do (sleep 0.05 &); done; echo $$ > " +
            ready + "; sleep 4\n",
        [&](pid_t korvel) {
            ASSERT_GT(await_pid(ready), 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(2500));
            zombies_seen = zombie_children(korvel);
        });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(zombies_seen, std::vector<pid_t>{});
}

}  // namespace
}  // namespace korvel::testing
