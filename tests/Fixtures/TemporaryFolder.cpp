/*
 * Gives each test a private folder under the system temporary directory, which is removed when the
 * folder object goes away, and adds whole-file byte helpers.
 */
#include "Fixtures/TemporaryFolder.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace TamsioTest {

TemporaryFolder::TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tamsio-test-XXXXXX").string();
    // mkdtemp replaces the Xs in place, hence the mutable buffer. Failure throws, so a test never
    // runs without its folder.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    // The error_code overload keeps removal failures from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> entriesOf(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // Sorted because directory order is unspecified. A missing folder throws here, whereas filesIn
    // returns an empty list.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace TamsioTest
