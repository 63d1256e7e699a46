#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "korvel/result_document.hpp"

namespace korvel {

struct Step;

/// Which of a step's streams a piece of output came from.
enum class OutputStream { Stdout, Stderr };

/// Follows a chain run as it happens, for progress and live output. Every call comes from the
/// running thread; the base class ignores everything, so a run without an observer costs a
/// few empty virtual calls a step.
class RunObserver {
  public:
    virtual ~RunObserver() = default;

    /// The step under `key` is about to start its script.
    virtual void step_started(const std::string& key, const Step& step);
    /// The running step wrote `bytes` (as they came, not decoded) on `stream`.
    virtual void step_output(OutputStream stream, std::string_view bytes);
    /// The running step is still running; called at least every `tick()` while it does.
    virtual void step_waiting();
    /// The step under `key` ran and left `result`.
    virtual void step_finished(const std::string& key, const StepResult& result);
    /// The run is over; `result` is what the document will show.
    virtual void chain_finished(const ChainResult& result);
    /// How often `step_waiting` must be called; zero for never.
    [[nodiscard]] virtual std::chrono::milliseconds tick() const;

    /// The observer that ignores everything.
    static RunObserver& none();
};

}  // namespace korvel
