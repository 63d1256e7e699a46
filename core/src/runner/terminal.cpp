#include "runner/terminal.hpp"

#include <signal.h>
#include <unistd.h>

namespace korvel::runner {
namespace {

/// tcsetpgrp from a background group raises SIGTTOU, which would stop korvel; blocking it for
/// the call makes the change go through.
bool set_foreground(pid_t group) {
    sigset_t ttou;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &ttou, &previous);
    const bool done = ::tcsetpgrp(STDIN_FILENO, group) == 0;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return done;
}

}  // namespace

void TerminalHandoff::hand_to(pid_t group) {
    if (!::isatty(STDIN_FILENO) || ::tcgetpgrp(STDIN_FILENO) != ::getpgrp()) {
        return;
    }
    handed_ = set_foreground(group);
    if (handed_) {
        // A script that read the terminal before it was handed over was stopped by SIGTTIN;
        // continuing it lets the read start again, now in the foreground.
        ::kill(-group, SIGCONT);
    }
}

TerminalHandoff::~TerminalHandoff() {
    if (handed_) {
        set_foreground(::getpgrp());
    }
}

}  // namespace korvel::runner
