#pragma once

#include "Fixtures/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace TamsioTest {

// A test whose sources live in one folder and whose engine outputs land in another (TMPDIR), so
// a test can see exactly what the compressor left behind.
class ImageCompressorTest : public testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("TMPDIR")) previousTMPDIR_ = old;
        std::filesystem::create_directory(outputs());
        setenv("TMPDIR", outputs().c_str(), 1);
    }
    void TearDown() override {
        if (previousTMPDIR_) setenv("TMPDIR", previousTMPDIR_->c_str(), 1);
        else unsetenv("TMPDIR");
    }

    std::filesystem::path source(const std::string& name) const { return sources_ / name; }
    std::filesystem::path outputs() const { return sources_ / "outputs"; }

    std::vector<std::filesystem::path> leftovers() const {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(outputs())) files.push_back(entry.path());
        return files;
    }

private:
    TemporaryFolder sources_;
    std::optional<std::string> previousTMPDIR_;
};

} // namespace TamsioTest
