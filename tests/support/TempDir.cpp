/*
 * Gives a test a directory of its own and simple access to files in it. The constructor tries
 * random names until it has created a directory that did not exist, and the destructor deletes it.
 */
#include "support/TempDir.h"

#include <random>

#include "platform/Files.h"
#include "platform/Process.h"

namespace tavrine::testing {

TempDir::TempDir() {
    std::random_device rd;
    for (;;) {
        auto candidate =
            std::filesystem::temp_directory_path() /
            ("tavrine-test-" + std::to_string(platform::processId()) + "-" + std::to_string(rd()));
        // False means that the directory already exists, so another name is tried; other failures
        // throw and end the loop.
        if (std::filesystem::create_directory(candidate)) {
            m_path = candidate;
            return;
        }
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload reports failure without a filesystem exception, which must not leave
    // a destructor.
    std::filesystem::remove_all(m_path, ec);
}

std::string TempDir::file(const std::string& name) const {
    return platform::joinPath(platform::toUtf8(m_path), name);
}

std::string readFile(const std::string& path) {
    // When no content comes back the result is empty, so a test cannot tell that from an empty
    // file.
    return platform::readFile(path).value_or(std::string());
}

void writeFile(const std::string& path, const std::string& bytes) {
    platform::writeFile(path, bytes);
}

}  // namespace tavrine::testing
