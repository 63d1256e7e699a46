/*
 * Gives each test a private directory made with mkdtemp under TMPDIR, or /tmp when it is unset or
 * empty. The directory is removed recursively on destruction, and errors there are ignored. write
 * drops a file into it; entries lists it in sorted order.
 */
#include "temp_dir.hpp"

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace korvel::testing {

TempDir::TempDir() {
    // Inside TMPDIR, so that the suite's check for leftovers covers the tests' own files too.
    const char* tmpdir = std::getenv("TMPDIR");
    std::string pattern = std::string(tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp") +
                          "/korvel_test_XXXXXX";
    // mkdtemp fills in the XXXXXX in place, so pattern then holds the real name.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary directory");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing.
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(std::string_view name, std::string_view text) const {
    std::string file = path_ + "/";
    file += name;
    // Truncates an existing file of that name; binary mode keeps line feeds unchanged.
    std::ofstream out(file, std::ios::binary);
    out << text;
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + file);
    }
    return file;
}

std::vector<std::string> TempDir::entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator gives no fixed order, so the names are sorted.
    std::ranges::sort(names);
    return names;
}

}  // namespace korvel::testing
