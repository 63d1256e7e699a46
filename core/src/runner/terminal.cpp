#include "runner/terminal.hpp"

#include <signal.h>
#include <unistd.h>

namespace korvel::runner {
namespace {

bool korvel_in_foreground() { return ::tcgetpgrp(STDIN_FILENO) == ::getpgrp(); }

/// Makes `group` the terminal's foreground, also from the background.
void set_foreground(pid_t group) {
    // From the background tcsetpgrp raises SIGTTOU, which would stop korvel; blocked, the
    // signal is not sent and the change goes through.
    sigset_t ttou;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &ttou, &previous);
    ::tcsetpgrp(STDIN_FILENO, group);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace

TerminalHandoff::TerminalHandoff()
    : lends_(::isatty(STDIN_FILENO) != 0 && korvel_in_foreground()), lent_(lends_) {}

TerminalHandoff::~TerminalHandoff() {
    if (lent_) {
        set_foreground(::getpgrp());
    }
}

void TerminalHandoff::follow_stopped_step(pid_t group) {
    // In the foreground korvel holds the terminal already: the step stopped for want of it
    // (after `bg` and `fg`), and korvel's own stop would only ask the user for another `fg`.
    if (!korvel_in_foreground()) {
        if (lent_) {
            set_foreground(::getpgrp());
            lent_ = false;
        }
        // The whole job stops, as Ctrl-Z would stop it without korvel: a shell waits for every
        // process of a pipeline (`korvel chain.yaml | less`) to stop before it takes the
        // terminal back. Returns once korvel is continued, or at once where stopping is not
        // allowed (an orphaned process group) or SIGTSTP is ignored: then the step goes on.
        ::kill(0, SIGTSTP);
    }
    // After `bg` korvel runs in the background and must not take the terminal from the shell.
    if (korvel_in_foreground()) {
        set_foreground(group);
        lent_ = true;
    }
    ::kill(-group, SIGCONT);
}

}  // namespace korvel::runner
