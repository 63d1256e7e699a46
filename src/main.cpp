#include <iostream>
#include <string_view>
#include <vector>

#include "korvel/cli.hpp"

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv, argv + argc);
    return korvel::cli::main(args, std::cout, std::cerr);
}
