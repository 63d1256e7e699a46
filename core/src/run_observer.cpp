/*
 * Gives every RunObserver hook an empty default, and a zero tick, so subclasses override only what
 * they need; none() returns one shared observer that ignores everything.
 */
#include "korvel/run_observer.hpp"

namespace korvel {

void RunObserver::step_started(const std::string&, const Step&) {}
void RunObserver::step_output(OutputStream, std::string_view) {}
void RunObserver::step_waiting() {}
void RunObserver::step_finished(const std::string&, const StepResult&) {}
void RunObserver::chain_finished(const ChainResult&) {}
std::chrono::milliseconds RunObserver::tick() const { return std::chrono::milliseconds::zero(); }

RunObserver& RunObserver::none() {
    static RunObserver ignoring;
    return ignoring;
}

}  // namespace korvel
