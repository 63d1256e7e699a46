/*
 * Builds a chain from its helper, validates it, runs it and writes its result document to out. It
 * returns whether the run finished without errors, or the validation or writing error.
 */
#include "korvel/run_sequence.hpp"

#include "korvel/interrupt.hpp"
#include "korvel/result_document.hpp"

namespace korvel {

std::expected<bool, KorvelError> run_sequence(ChainHelper helper, std::ostream& out,
                                              RunObserver& observer) {
    const Chain chain = Chain::from(std::move(helper));
    if (auto valid = chain.validate(); !valid) {
        return std::unexpected(std::move(valid.error()));
    }
    const ChainResult result = chain.run(observer);
    // An interrupted run ends without a document; the command line reports the signal.
    if (interrupt::pending_signal()) {
        // Returns true rather than an error, so the caller reports the pending signal;
        // chain_finished is not called and no document is written.
        return true;
    }
    observer.chain_finished(result);
    if (auto written = write_document(result, out); !written) {
        return std::unexpected(std::move(written.error()));
    }
    // Ends the document with a newline.
    out << '\n';
    return result.errors.empty();
}

}  // namespace korvel
