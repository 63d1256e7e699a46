/*
 * Gives each benchmark its own directory, made by mkdtemp and removed with its contents on
 * destruction, and writes text files into it.
 */
#include "bench_files.hpp"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>

namespace korvel::bench {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvel_bench_XXXXXX").string();
    // mkdtemp fills in the trailing XXXXXX in place, so the string's own buffer is passed and then
    // kept as the path.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a directory for the benchmark's files");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    // Removal errors are dropped so the destructor never throws.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(std::string_view name, std::string_view text) const {
    const std::filesystem::path file = path_ / name;
    std::ofstream out(file, std::ios::binary);
    out << text;
    // A failed open or write shows in the stream state here.
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + file.string());
    }
    return file.string();
}

}  // namespace korvel::bench
