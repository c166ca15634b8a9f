#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace TamsioTest {

// A fresh folder for one test's files, removed with everything in it at the end of the test.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const noexcept { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Reads or writes a whole file as bytes.
std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& bytes);

// The names of what a folder holds, sorted.
std::vector<std::string> entriesOf(const std::filesystem::path& folder);

} // namespace TamsioTest
