// The transcode writer judges its own output: a video track that received no frame is a failure,
// never a completed file that holds no stream.
#include "Fixtures/TemporaryFolder.h"
#include "VideoCore/Platform/FFmpeg/Read/FrameSample.h"
#include "VideoCore/Platform/FFmpeg/Write/TranscodeWriter.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <gtest/gtest.h>

#include <cstring>

using namespace VideoCore;

namespace {

// Builds a mid-grey 4:2:0 picture: the luma plane is filled over the full height, the two chroma
// planes over half the height, each row across its whole linesize, padding included.
FrameSample greyFrame(int width, int height) {
    auto frame = ffmpeg::makeFrame();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    frame->pts = 0;
    EXPECT_GE(av_frame_get_buffer(frame.get(), 0), 0);
    for (int plane = 0; plane < 3; ++plane)
        std::memset(frame->data[plane], 128, static_cast<std::size_t>(frame->linesize[plane]) * (plane ? height / 2 : height));
    // The sample's time base is 1/30, so the pts of 0 on every frame puts each of them at time
    // zero.
    return FrameSample(std::move(frame), AVRational{1, 30});
}

TEST(TranscodeWriter, FinishesOnlyAVideoTrackThatHoldsAFrame) {
    struct Case {
        const char* name;
        int frames;
        AssetWriter::Status status;
    };
    const Case cases[] = {
        {"no frame", 0, AssetWriter::Status::failed},
        {"one frame", 1, AssetWriter::Status::completed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TamsioTest::TemporaryFolder folder;
        TranscodeWriter writer(folder / "out.mp4", VideoContainerFormat::mp4);
        auto input = writer.addVideoInput({VideoCodecChoice::h264, 64, 64, 30, 200'000, 30});
        ASSERT_TRUE(input);
        ASSERT_TRUE(writer.startWriting());
        // The session starts at time zero, before any frame is appended, matching the frames' pts
        // of 0.
        writer.startSession(0);
        for (int i = 0; i < c.frames; ++i) {
            auto frame = greyFrame(64, 64);
            ASSERT_TRUE(input->append(frame));
        }
        input->markAsFinished();
        writer.finishWriting();

        EXPECT_EQ(writer.status(), c.status);
        // An error object is present exactly when the status is failed, and absent once the file
        // completes.
        EXPECT_EQ(writer.error() != nullptr, c.status == AssetWriter::Status::failed);
    }
}

} // namespace
