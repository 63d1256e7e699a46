#include <unistd.h>

#include <iostream>
#include <string_view>
#include <vector>

#include "korvel/cli.hpp"
#include "korvel/standard_descriptors.hpp"
#include "korvel/standard_output.hpp"

int main(int argc, char** argv) {
    const bool output_closed = korvel::reserve_standard_descriptors().output;
    korvel::StandardOutputBuffer output_buffer(STDOUT_FILENO);
    std::ostream out(&output_buffer);
    if (output_closed) {
        // Nothing can reach a closed standard output; the command line reports that at once.
        out.setstate(std::ios::badbit);
    }
    const std::vector<std::string_view> args(argv, argv + argc);
    return korvel::cli::main(args, out, std::cerr);
}
