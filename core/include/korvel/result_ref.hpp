#pragma once

#include <string>

namespace korvel {

/// A declared chain result: the reference of the step output to report.
struct ResultRef {
    std::string ref;
};

}  // namespace korvel
