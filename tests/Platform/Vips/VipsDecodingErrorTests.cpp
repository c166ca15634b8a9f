#include "Fixtures/ImageFixtures.h"
#include "Fixtures/TemporaryFolder.h"
#include "VideoCore/Platform/PlatformError.h"
#include "VideoCore/Platform/Vips/VipsImageSource.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace TamsioTest;
using namespace VideoCore;

namespace {

// A JPEG cut in half opens (its header is whole) but cannot be decoded; the error says what
// libvips found, not only that something failed.
TEST(VipsDecoding, AFailureCarriesLibvipssOwnText) {
    TemporaryFolder folder;
    const auto whole = makeJPEG(folder / "whole.jpg", {.picture = {.width = 96, .height = 64}});
    const auto cut = makeTruncatedCopy(whole, folder / "cut.jpg");
    const auto source = VipsImageSource::open(cut);
    ASSERT_TRUE(source);

    for (const bool thumbnail : {false, true}) {
        SCOPED_TRACE(thumbnail ? "thumbnail" : "full size");
        try {
            if (thumbnail) source->createThumbnail(32);
            else source->createImage();
            FAIL() << "a truncated JPEG decoded";
        } catch (const PlatformError& error) {
            EXPECT_EQ(error.domain(), "vips");
            // The loader names itself, then gives libjpeg's words ("Premature end of input file").
            EXPECT_THAT(error.what(), testing::StartsWith("VipsJpeg: "));
            EXPECT_THAT(error.what(), testing::Not(testing::EndsWith("\n")));
        }
    }
}

} // namespace
