#include "Fixtures/TemporaryFolder.h"
#include "VideoCore/Platform/PDF/PDFDocument.h"
#include "VideoCore/Platform/PlatformError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace TamsioTest;
using namespace VideoCore;

namespace {

// A file that starts like a PDF but holds no document: the error is poppler's own description.
TEST(PDFDocument, AFileThatIsNoDocumentFailsWithPopplersText) {
    TemporaryFolder folder;
    const auto file = folder / "broken.pdf";
    writeFile(file, "%PDF-1.7\nno objects, no cross-reference table, no trailer\n");
    try {
        PDFDocument::open(file);
        FAIL() << "a broken PDF opened";
    } catch (const PlatformError& error) {
        EXPECT_EQ(error.domain(), "poppler");
        EXPECT_THAT(error.what(), testing::HasSubstr("damaged")); // "PDF document is damaged"
        EXPECT_NE(error.code(), 0);
    }
}

} // namespace
