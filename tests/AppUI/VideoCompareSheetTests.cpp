// The compare sheet: its controls and layouts, and real playback of a slice against its source.
#include "AppSupport/FakeServices.h"
#include "AppSupport/LocalFileUrl.h"
#include "Fixtures/Process.h"
#include "Fixtures/TemporaryFolder.h"
#include "TamsioMac/App/ComparePlayback.h"
#include "TamsioMac/Views/Kit/KitButton.h"
#include "TamsioMac/Views/Kit/KitControls.h"
#include "TamsioMac/Views/Kit/KitPalette.h"
#include "TamsioMac/Views/NativeVideoSurface.h"
#include "TamsioMac/Views/VideoCompareSheet.h"
#include "VideoCore/Engine/HardwareVideoCompressor.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QMediaFormat>
#include <QMediaPlayer>
#include <QPointer>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace TamsioMac;

// The app pins the media backend at its start; so does this program, before any player exists.
[[maybe_unused]] const bool gstreamerPinned = [] {
    // The backend is set only when QT_MEDIA_BACKEND is unset, so a value already in the
    // environment wins. The lambda runs during static initialisation, which comes before main and
    // therefore before every test.
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "gstreamer");
    return true;
}();

// The sheet in a dialog, as the main window presents it.
struct SheetInDialog {
    // With zero margins the sheet fills the dialog, so the sizes measured on its children are the
    // sheet's own. open() shows the dialog window-modally and returns at once. processEvents()
    // then lets the show and layout passes finish before any test measures a widget.
    explicit SheetInDialog(const ActiveMacSheet::ComparePreview& preview) {
        auto* layout = new QVBoxLayout(&dialog);
        layout->setContentsMargins(0, 0, 0, 0);
        sheet = new VideoCompareSheet(preview, &dialog);
        layout->addWidget(sheet);
        dialog.open();
        QApplication::processEvents();
    }
    template <typename T = QWidget>
    T* find(const char* name) const {
        return sheet->findChild<T*>(QString::fromLatin1(name));
    }
    QDialog dialog;
    // The QPointer turns null once the sheet is deleted, which the playback test relies on after
    // it deletes the sheet by hand.
    QPointer<VideoCompareSheet> sheet;
};

using TamsioTest::urlOf;

TEST(VideoCompareSheet, LayoutsShowTheChosenSideAndDoneClosesLikeEscape) {
    TamsioTest::TemporaryFolder folder;
    // Neither URL exists in the folder, so the layouts are checked with no media loaded. The time
    // label still reads 5.0s. The numbers are the source size in bytes (2,400,000, shown below as
    // 2.4 MB) and the slice size (0, shown as "Zero KB").
    SheetInDialog shown({urlOf(folder / "missing.mov"), urlOf(folder / "missing-slice.mp4"), QStringLiteral("clip.mov"),
                         2'400'000, 0});
    VideoCompareSheet& sheet = *shown.sheet;
    auto* sidePicker = shown.find<KitSegmented>("compareSidePicker");
    auto* surface = shown.find<NativeVideoSurface>("compareToggleSurface");
    auto* pill = shown.find<KitPill>("compareTogglePill");
    ASSERT_TRUE(sidePicker && surface && pill);
    // 720 × 405 is 16:9 at a width of 720.
    EXPECT_EQ(surface->size(), QSize(720, 405));
    EXPECT_EQ(surface->player(), sheet.compressedPlayer());
    EXPECT_EQ(pill->text(), QStringLiteral("Compressed"));
    EXPECT_EQ(pill->face().symbolColour, KitPalette::current().emerald);
    EXPECT_EQ(shown.find<KitPill>("compareTimeLabel")->text(), QStringLiteral("0.0s / 5.0s"));
    EXPECT_EQ(shown.find<KitPill>("compareSizes")->text(),
              QStringLiteral("Source: 2.4 MB  \u00B7  5-second slice: Zero KB"));

    // Segment 1 picks the original. The same surface is rebound to the other player, and the pill
    // changes text and colour with it.
    sidePicker->segment(1)->click();
    EXPECT_FALSE(sheet.showCompressed());
    EXPECT_EQ(surface->player(), sheet.originalPlayer());
    EXPECT_EQ(pill->text(), QStringLiteral("Original"));
    EXPECT_EQ(pill->face().symbolColour, KitPalette::current().amber);

    // The side picker goes with the toggle layout and comes back with the side chosen before.
    shown.find<KitSegmented>("compareLayoutPicker")->segment(1)->click();
    // Segment 1 of the layout picker is side by side. Both tiles get the same width inside the 740
    // × 340 split area.
    EXPECT_EQ(sheet.layoutMode(), VideoCompareSheet::CompareLayout::sideBySide);
    EXPECT_FALSE(sidePicker->isVisible());
    EXPECT_FALSE(surface->isVisible());
    EXPECT_TRUE(shown.find("compareSplitArea")->isVisible());
    EXPECT_EQ(shown.find("compareSplitArea")->size(), QSize(740, 340));
    EXPECT_EQ(shown.find<NativeVideoSurface>("compareOriginalTile")->width(),
              shown.find<NativeVideoSurface>("compareCompressedTile")->width());
    // Back on the toggle layout the side is still the original, chosen before the switch.
    shown.find<KitSegmented>("compareLayoutPicker")->segment(0)->click();
    EXPECT_TRUE(sidePicker->isVisible());
    EXPECT_FALSE(sheet.showCompressed());

    // Only the slice is ever heard.
    shown.find<KitButton>("compareSoundButton")->click();
    // One click leaves the transport unmuted, so the sheet opens with the sound off.
    EXPECT_FALSE(sheet.playback().isMuted());

    shown.find<KitButton>("compareDoneButton")->click();
    EXPECT_FALSE(shown.dialog.isVisible());
    // Done ends the dialog with Rejected, the same result Escape gives a QDialog.
    EXPECT_EQ(shown.dialog.result(), QDialog::Rejected);
}

// The frame number burned into the fixture: ten bits, lowest first, as bands of 32 of 320 pixels
// across the upper half of the picture.
int counterOf(const QImage& picture) {
    // A null image gives -1, which the wait conditions below read as "no frame yet".
    if (picture.isNull()) return -1;
    int value = 0;
    for (int bit = 0; bit < 10; ++bit) {
        // Takes the centre of band k at 320 pixels and scales it to the real width. For bit 3,
        // (3·32 + 16) = 112, which in a 640-wide frame is x = 224.
        const int x = (bit * 32 + 16) * picture.width() / 320;
        // The row at a quarter of the height lies in the upper half. There the bands are luma 235
        // or 16, so a grey level above 128 separates set bits from clear ones.
        if (qGray(picture.pixel(x, picture.height() / 4)) > 128) value |= 1 << bit;
    }
    return value;
}

// Reads the frame the player's sink holds now. Before the first frame, the sink's frame converts
// to a null image and the result is -1.
int counterOf(QMediaPlayer* player) { return counterOf(player->videoSink()->videoFrame().toImage()); }

bool hasH264Decoder() {
    // Asks the active media backend whether it can decode H.264, the codec of both the fixture and
    // the slice.
    return QMediaFormat().supportedVideoCodecs(QMediaFormat::Decode).contains(QMediaFormat::VideoCodec::H264);
}

TEST(VideoCompareSheet, TheSliceAndItsSourceShowTheSameMomentAndLoopTogether) {
    if (!hasH264Decoder()) GTEST_SKIP() << "GStreamer's H.264 decoder is missing (package gstreamer1.0-libav)";
    TamsioTest::TemporaryFolder folder;
    const fs::path source = folder / "counter.mp4";
    constexpr int fps = 30;
    // Produces 12 s of 320 × 180 at 30 fps with a keyframe every 30 frames. In the upper half (Y <
    // 90), band k is bright when bit k of the frame number N is set. The lower half is flat grey
    // 128.
    TamsioTest::runTool({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "color=c=black:size=320x180:rate=30:duration=12",
                         "-vf",
                         "format=yuv420p,geq=lum='if(lt(Y,90),if(mod(floor(N/pow(2,floor(X/32))),2),235,16),128)':cb=128:cr=128",
                         "-c:v", "libx264", "-preset", "ultrafast", "-g", "30", source.string()});
    // The final field, 5.0, agrees with the five-second duration checked below.
    const VideoCore::CompressionRequest request{VideoCore::CompressionMode::archive(VideoCore::ArchiveQualityPreset::balanced),
                                                VideoCore::VideoCodecChoice::h264,
                                                VideoCore::VideoContainerFormat::mp4,
                                                VideoCore::VideoResolutionCap::automatic,
                                                true,
                                                VideoCore::MetadataPolicy::stripLocationOnly,
                                                false,
                                                5.0};
    const auto slice = VideoCore::HardwareVideoCompressor().compress(source, request);
    const fs::path slicePath = folder / "slice.mp4";
    // Moves the compressor's output into the test folder under a known name.
    fs::rename(slice.outputURL, slicePath);

    SheetInDialog shown({urlOf(source), urlOf(slicePath), QStringLiteral("counter.mp4"), slice.originalSizeBytes,
                         slice.compressedSizeBytes});
    VideoCompareSheet& sheet = *shown.sheet;
    // QPointer lets the last check see that both players were deleted together with the sheet.
    QPointer<QMediaPlayer> compressed = sheet.compressedPlayer();
    QPointer<QMediaPlayer> original = sheet.originalPlayer();
    // Waits up to a minute until the source offset is known and the slice shows a decodable frame.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.playback().sourceOffset() > 0 && counterOf(compressed) >= 0; }, 60'000))
        << "the players did not load";
    // 3.5 s is where a 5-second window centred in the 12-second fixture begins: (12 − 5) / 2.
    EXPECT_DOUBLE_EQ(sheet.playback().sourceOffset(), 3.5);
    EXPECT_NEAR(sheet.playback().duration(), 5.0, 0.1);

    // Paused, then half way along the slider: 2.5 s into the slice is 6.0 s into the source.
    shown.find<KitButton>("comparePlayButton")->click();
    EXPECT_FALSE(sheet.playback().isPlaying());
    auto* slider = shown.find<QSlider>("comparePositionSlider");
    // The click skips 7 px at each end of the slider, so it lands midway along the handle's
    // travel.
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(7 + (slider->width() - 14) / 2, slider->height() / 2));
    EXPECT_NEAR(sheet.playback().progress(), 0.5, 0.002);
    // Each slice frame carries the source's burned-in counter, so both players are compared with
    // the same number: (3.5 + 2.5) · 30 = 180. Three frames of tolerance is 100 ms at 30 fps.
    const int expected = static_cast<int>((3.5 + 2.5) * fps);
    const bool settled = QTest::qWaitFor(
        [&] { return std::abs(counterOf(compressed) - expected) <= 3 && std::abs(counterOf(original) - expected) <= 3; },
        30'000);
    EXPECT_TRUE(settled) << "slice shows " << counterOf(compressed) << ", source " << counterOf(original)
                         << ", expected " << expected;
    EXPECT_LE(std::abs(counterOf(compressed) - counterOf(original)), 3) << "more than 100 ms apart";
    // Gives the label time to catch up with the seek before it is read.
    QTest::qWait(200);
    EXPECT_EQ(shown.find<KitPill>("compareTimeLabel")->text(), QStringLiteral("2.5s / 5.0s"));

    // What is shown can be grabbed: the picture, not an empty ground.
    const QImage grabbed = shown.find<NativeVideoSurface>("compareToggleSurface")->grab().toImage();
    // At frame 180 (binary 10110100), bits 4 and 5 are set. So the bands on either side of the
    // centre are bright, while an empty ground would stay far below 60.
    EXPECT_GT(qGray(grabbed.pixel(grabbed.width() / 2, grabbed.height() / 4)), 60);

    // Playing on past the slice's end: both rewind to the slice's start and stay together.
    int ends = 0;
    // Counts each time the slice player reaches EndOfMedia.
    QObject::connect(compressed, &QMediaPlayer::mediaStatusChanged, [&](QMediaPlayer::MediaStatus status) {
        ends += status == QMediaPlayer::EndOfMedia;
    });
    shown.find<KitButton>("comparePlayButton")->click();
    // At least one end has been reached, and the slice has played half a second past its restart.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ends > 0 && compressed->position() > 500; }, 60'000)) << "no loop";
    std::vector<int> gaps;
    for (int sample = 0; sample < 9; ++sample) {
        const int sliceFrame = counterOf(compressed);
        const int sourceFrame = counterOf(original);
        // 3.5 · 30 = 105. A source counter below that would mean the source went back to its own
        // start instead of the slice's.
        EXPECT_GE(sourceFrame, static_cast<int>(3.5 * fps)) << "the source rewound to the slice's start";
        gaps.push_back(std::abs(sliceFrame - sourceFrame));
        QTest::qWait(50);
    }
    // Moves the median of the nine gaps to index 4, so a single stray sample taken mid-seek does
    // not fail the test.
    std::nth_element(gaps.begin(), gaps.begin() + 4, gaps.end());
    EXPECT_LE(gaps[4], 3) << "after the loop the two run more than 100 ms apart";

    // Escape closes the sheet: both players stop and nothing moves the transport any more.
    QTest::keyClick(&shown.dialog, Qt::Key_Escape);
    EXPECT_FALSE(shown.dialog.isVisible());
    EXPECT_NE(compressed->playbackState(), QMediaPlayer::PlayingState);
    EXPECT_NE(original->playbackState(), QMediaPlayer::PlayingState);
    const QString label = shown.find<KitPill>("compareTimeLabel")->text();
    QTest::qWait(300);
    // An unchanged label after 300 ms shows that no timer keeps driving the transport after close.
    EXPECT_EQ(shown.find<KitPill>("compareTimeLabel")->text(), label);
    // Deleting the sheet removes it from the dialog's children, so the dialog does not delete it a
    // second time.
    delete shown.sheet;
    EXPECT_TRUE(compressed.isNull() && original.isNull()) << "the players go with the sheet";
}

} // namespace
