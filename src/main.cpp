#include <iostream>
#include <string_view>
#include <vector>

#include "korvel/cli.hpp"
#include "korvel/standard_descriptors.hpp"

int main(int argc, char** argv) {
    if (korvel::reserve_standard_descriptors().output) {
        // Nothing can reach a closed standard output; the command line reports that at once.
        std::cout.setstate(std::ios::badbit);
    }
    const std::vector<std::string_view> args(argv, argv + argc);
    return korvel::cli::main(args, std::cout, std::cerr);
}
