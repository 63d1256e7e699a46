#include "runner/terminal.hpp"

#include <signal.h>
#include <unistd.h>

namespace korvel::runner {

TerminalHandoff::TerminalHandoff()
    : lends_(::isatty(STDIN_FILENO) != 0 && ::tcgetpgrp(STDIN_FILENO) == ::getpgrp()) {}

TerminalHandoff::~TerminalHandoff() {
    if (!lends_) {
        return;
    }
    // korvel is in the background now, where tcsetpgrp raises SIGTTOU, which would stop it;
    // blocked, the signal is not sent and the change goes through.
    sigset_t ttou;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &ttou, &previous);
    ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace korvel::runner
