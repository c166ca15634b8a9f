/*
 * Writes one container file through libavformat. The constructor creates the output context, and
 * each add-input call opens a video or AAC encoder, gives it a matching stream and wraps both in
 * an EncoderWriterInput. startWriting then writes the header. After that the inputs call back into
 * Impl as their Owner: they ask whether they may run ahead, hand encoded packets to writePacket
 * under muxMutex_, and report errors through fail. The status moves from unknown to writing and
 * then to completed, failed or cancelled; the first failure is kept and every input is told the
 * writer stopped.
 */
#include "VideoCore/Platform/FFmpeg/Write/TranscodeWriter.h"

#include "VideoCore/Platform/FFmpeg/Encoding.h"
#include "VideoCore/Platform/FFmpeg/FFmpegLogging.h"
#include "VideoCore/Platform/FFmpeg/MetadataWriter.h"
#include "VideoCore/Platform/FFmpeg/OutputFile.h"
#include "VideoCore/Platform/FFmpeg/Write/EncoderWriterInput.h"
#include "VideoCore/Platform/FFmpeg/Write/VideoEncoderTable.h"
#include "VideoCore/Platform/Media/TrackLead.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <optional>
#include <string>

namespace VideoCore {

namespace {

// Frames that wait for each encoder thread. The video encoder keeps its own look-ahead of
// pictures, so two waiting here are enough to keep its threads busy while the next frames are
// decoded; a sound encoder keeps pace with far less work per frame.
constexpr std::size_t videoEncoderQueue = 2;
constexpr std::size_t audioEncoderQueue = 16;

// The dictionary leaves its owner for the call because avcodec_open2 may swap it for one holding
// the options the encoder did not take; reset takes back whichever is left, so it is freed either
// way. The error is returned rather than thrown so callers can turn a refusal into a null input.
std::optional<PlatformError> openEncoder(AVCodecContext* encoder, const AVCodec* codec, ffmpeg::Dictionary& options) {
    AVDictionary* raw = options.release();
    int result = avcodec_open2(encoder, codec, &raw);
    options.reset(raw);
    if (result < 0) return ffmpeg::makeError(result);
    return std::nullopt;
}

} // namespace

// Holds all writer state behind TranscodeWriter and serves every EncoderWriterInput as its Owner.
// Inputs call in from their own threads, so status_ is atomic and the muxer and the kept error
// each have their own mutex.
class TranscodeWriter::Impl final : public EncoderWriterInput::Owner {
public:
    Impl(const std::filesystem::path& outputURL, VideoContainerFormat fileType) : url_(outputURL) {
        silenceFFmpegLogging();
        // No "encoder" tag and no creation time of our own: what the output carries is what the
        // pass chose to write.
        context_ = ffmpeg::makeFileOutput(avFileType(fileType), url_);
    }

    // Inputs are shared with the caller and can outlive this object, so each is detached before
    // the Owner it refers to goes away.
    ~Impl() {
        for (auto& input : inputs_) input->detach();
    }

    // Inputs can only be added before the header is written (status still unknown). Sizes above
    // int are refused because the codec context holds width and height as int.
    std::shared_ptr<AssetWriterInput> addVideoInput(const VideoEncoderSettings& settings) {
        auto choice = videoEncoderFor(settings.codec);
        const AVCodec* codec = avcodec_find_encoder_by_name(std::string(choice.encoder).c_str());
        if (!codec || status_ != Status::unknown || settings.frameRate <= 0 || settings.width <= 0 ||
            settings.height <= 0 || settings.width > std::numeric_limits<int>::max() ||
            settings.height > std::numeric_limits<int>::max())
            return nullptr;
        ffmpeg::CodecContext encoder(avcodec_alloc_context3(codec));
        if (!encoder) return nullptr;
        encoder->width = static_cast<int>(settings.width);
        encoder->height = static_cast<int>(settings.height);
        encoder->pix_fmt = AV_PIX_FMT_YUV420P;
        encoder->sample_aspect_ratio = AVRational{1, 1};
        encoder->time_base = AVRational{1, settings.frameRate};
        encoder->framerate = AVRational{settings.frameRate, 1};
        encoder->bit_rate = settings.averageBitRate;
        // For an average of 5,000,000 bit/s the cap is 5,500,000 bit/s and the buffer 10,000,000
        // bits. Both products are clamped, so a huge average saturates instead of overflowing the
        // integer fields. For example, 2e9 gives a 4e9 buffer, which ends at 2,147,483,647.
        encoder->rc_max_rate = saturatedRate(static_cast<double>(settings.averageBitRate) * rateCapFactor);
        encoder->rc_buffer_size = static_cast<int>(std::min<double>(
            static_cast<double>(settings.averageBitRate) * rateBufferFactor, std::numeric_limits<int>::max()));
        // maxKeyFrameInterval is 64-bit while gop_size is int, hence the clamp.
        encoder->gop_size = static_cast<int>(std::min<std::int64_t>(settings.maxKeyFrameInterval, 100'000));
        ffmpeg::tagLimitedRangeBT709(*encoder);
        // The context's default is one thread, which the x264 and x265 wrappers pass on as one
        // frame thread: the encoder would work on a single picture at a time. Zero lets the
        // encoder size its threads to the machine, as the command-line tools ask it to.
        encoder->thread_count = 0;
        ffmpeg::useGlobalHeaderIfNeeded(*context_, *encoder);

        ffmpeg::Dictionary options;
        AVDictionary* raw = nullptr;
        av_dict_set(&raw, "preset", std::string(choice.preset).c_str(), 0);
        if (settings.codec == VideoCodecChoice::hevc) av_dict_set(&raw, "x265-params", "log-level=none", 0);
        if (settings.codec == VideoCodecChoice::h264) av_dict_set(&raw, "profile", "high", 0);
        options.reset(raw);
        // Options the encoder left unused stay in `options` and are freed with it; a refusal
        // yields a null input.
        if (openEncoder(encoder.get(), codec, options)) return nullptr;

        // The stream is made only after the encoder is open, so the parameters copied into it
        // include what opening filled in.
        AVStream* stream = makeStream(encoder.get());
        if (!stream) return nullptr;
        // MP4 players expect parameter sets in the sample description ('hvc1'), not in-band.
        if (settings.codec == VideoCodecChoice::hevc) stream->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');
        return addInput(std::move(encoder), stream, videoEncoderQueue);
    }

    // The AAC helper reports refusal by throwing; catching it makes both add calls answer a
    // refusal with null.
    std::shared_ptr<AssetWriterInput> addAudioInput(const AudioEncoderSettings& settings) {
        if (status_ != Status::unknown || settings.sampleRate <= 0 ||
            (settings.channels != 1 && settings.channels != 2))
            return nullptr;
        ffmpeg::CodecContext encoder;
        try {
            encoder = ffmpeg::openAACEncoder(*context_, settings.sampleRate, settings.channels, settings.bitRate);
        } catch (const PlatformError&) {
            return nullptr;
        }
        AVStream* stream = makeStream(encoder.get());
        if (!stream) return nullptr;
        return addInput(std::move(encoder), stream, audioEncoderQueue);
    }

    // The header is written once. On any failure the error is kept, the status becomes failed and
    // the file is closed, so a failed start leaves nothing open.
    bool startWriting() {
        if (status_ != Status::unknown) return false;
        try {
            AVDictionary* raw = nullptr;
            // faststart makes the mov muxer move its index ahead of the media data when the
            // trailer is written.
            if (optimizeForNetworkUse_) av_dict_set(&raw, "movflags", "+faststart", AV_DICT_APPEND);
            if (!metadata_.empty()) {
                writeMetadataItems(context_.get(), metadata_);
                addMetadataMuxerOptions(&raw);
            }
            // avformat_write_header takes the dictionary raw and leaves behind the options it did
            // not use, which reset hands back to the owner.
            ffmpeg::Dictionary options(raw);
            int result = ffmpeg::openOutputFile(context_.get(), url_);
            if (result >= 0) {
                raw = options.release();
                result = avformat_write_header(context_.get(), &raw);
                options.reset(raw);
            }
            // A failure to open the file and a failure to write the header both become one
            // output-file error naming url_.
            if (result < 0) throw ffmpeg::outputFileError(url_, result);
        } catch (const PlatformError& error) {
            fail(error);
            closeFile();
            return false;
        }
        status_ = Status::writing;
        return true;
    }

    // NaN or infinity counts as zero.
    void startSession(double seconds) { sessionStartSeconds_ = std::isfinite(seconds) ? seconds : 0; }

    // Does nothing unless the status is writing. A failure while one input drains still lets the
    // rest drain, and it skips the trailer.
    void finishWriting() {
        if (status_ != Status::writing) return;
        // Every encoder thread drains before the trailer is written, also after a failure.
        for (auto& input : inputs_) input->finish();
        // A container with a video track but no frame in it plays nothing; it is no result.
        for (auto& input : inputs_)
            if (status_ == Status::writing && input->isEmptyVideoTrack())
                fail(PlatformError("No video frame was encoded", "Tamsio", AVERROR(EINVAL)));
        if (status_ == Status::writing) {
            int result = av_write_trailer(context_.get());
            // The trailer call can succeed while the I/O context has recorded an earlier write
            // error, so that error is checked as well.
            if (result >= 0 && context_->pb && context_->pb->error < 0) result = context_->pb->error;
            if (result < 0) fail(ffmpeg::outputFileError(url_, result));
        }
        // The file is closed in every case. A close error only counts when nothing failed before,
        // so the first error is the one kept.
        int closed = closeFile();
        if (status_ == Status::writing && closed < 0) fail(ffmpeg::outputFileError(url_, closed));
        if (status_ == Status::writing) status_ = Status::completed;
    }

    // The status is set first, so writePacket refuses any further packet. Taking muxMutex_ before
    // closing waits for a packet write already under way to end.
    void cancelWriting() {
        if (status_ != Status::writing) return;
        status_ = Status::cancelled;
        stopInputs();
        std::lock_guard lock(muxMutex_);
        closeFile();
    }

    Status status() const { return status_; }
    // Only a failed writer reports an error; a cancelled or completed one returns null.
    const PlatformError* error() const { return status_ == Status::failed && error_ ? &*error_ : nullptr; }
    void setOptimizeForNetworkUse(bool value) { optimizeForNetworkUse_ = value; }
    void setMetadata(std::vector<MetadataItem> items) { metadata_ = std::move(items); }

    // EncoderWriterInput::Owner
    bool isWriting() const override { return status_ == Status::writing; }

    // The slowest time is taken over all unfinished inputs, this one included; when every input is
    // finished it stays infinite. With the header's one-second lead, video at 3.5 s against audio
    // at 2.0 s is held back.
    bool isAheadOfSlowestTrack(const EncoderWriterInput& input) const override {
        double slowest = std::numeric_limits<double>::infinity();
        for (const auto& other : inputs_)
            if (!other->isFinished()) slowest = std::min(slowest, other->lastPresentationTimeSeconds());
        return isTooFarAhead(input.lastPresentationTimeSeconds(), slowest);
    }

    // Converts seconds into time-base units with rounding: 1.25 s in 1/30 is 37.5, which rounds to
    // 38; in 1/48000 it is 60000.
    std::int64_t sessionStart(AVRational timeBase) const override {
        return std::llround(sessionStartSeconds_ * timeBase.den / timeBase.num);
    }

    // The status is checked under the same lock the write holds, so once cancelled or failed no
    // packet reaches the muxer. av_interleaved_write_frame orders packets from all streams by time
    // before writing them.
    bool writePacket(AVPacket* packet) override {
        std::lock_guard lock(muxMutex_);
        if (status_ != Status::writing) return false;
        int result = av_interleaved_write_frame(context_.get(), packet);
        if (result < 0) {
            fail(ffmpeg::outputFileError(url_, result));
            return false;
        }
        return true;
    }

    // The status and error are set together under failureMutex_; a later failure returns at once,
    // so the first error survives and the inputs are stopped only once per failure.
    void fail(const PlatformError& error) override {
        {
            std::lock_guard lock(failureMutex_);
            if (status_ == Status::failed) return;
            error_ = error;
            status_ = Status::failed;
        }
        stopInputs();
    }

    // One input moving on or finishing can change the slowest time, so every other input rechecks
    // whether it may take more.
    void readinessMayHaveChanged(const EncoderWriterInput& changed) override {
        for (auto& input : inputs_)
            if (input.get() != &changed) input->scheduleIfReady();
    }

private:
    // 9e18 lies just below the int64 maximum (about 9.22e18), so larger rates saturate rather than
    // overflow in the conversion.
    static std::int64_t saturatedRate(double rate) {
        return rate >= 9.0e18 ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(rate);
    }

    // avformat_write_header may still replace the stream time base set here.
    AVStream* makeStream(AVCodecContext* encoder) {
        AVStream* stream = avformat_new_stream(context_.get(), nullptr);
        if (!stream) return nullptr;
        if (avcodec_parameters_from_context(stream->codecpar, encoder) < 0) return nullptr;
        stream->time_base = encoder->time_base;
        stream->avg_frame_rate = encoder->framerate;
        return stream;
    }

    // The input refers back to this object as its Owner; inputs_ keeps one shared reference and
    // the caller gets another.
    std::shared_ptr<AssetWriterInput> addInput(ffmpeg::CodecContext encoder, AVStream* stream, std::size_t queue) {
        auto input = std::make_shared<EncoderWriterInput>(*this, std::move(encoder), stream, queue);
        inputs_.push_back(input);
        return input;
    }

    // A failure on one encoder thread, or a cancel on the pass's queue, must reach every stage
    // that waits on this writer: the other encoder threads and the pass waiting for readiness.
    void stopInputs() {
        for (auto& input : inputs_) input->writerStopped();
    }

    int closeFile() {
        return ffmpeg::closeOutputFile(context_.get());
    }

    std::filesystem::path url_;
    ffmpeg::OutputFormatContext context_;
    std::vector<std::shared_ptr<EncoderWriterInput>> inputs_;
    std::atomic<Status> status_{Status::unknown};
    std::mutex muxMutex_;     // the encoder threads take turns at the muxer and the file
    std::mutex failureMutex_; // the first failure of any thread is the one kept
    std::optional<PlatformError> error_;
    double sessionStartSeconds_ = 0;
    bool optimizeForNetworkUse_ = false;
    std::vector<MetadataItem> metadata_;
};

// The public class only forwards to Impl, which keeps FFmpeg types out of its header.
TranscodeWriter::TranscodeWriter(const std::filesystem::path& outputURL, VideoContainerFormat fileType)
    : impl_(std::make_unique<Impl>(outputURL, fileType)) {}
TranscodeWriter::~TranscodeWriter() = default;

std::shared_ptr<AssetWriterInput> TranscodeWriter::addVideoInput(const VideoEncoderSettings& settings) {
    return impl_->addVideoInput(settings);
}
std::shared_ptr<AssetWriterInput> TranscodeWriter::addAudioInput(const AudioEncoderSettings& settings) {
    return impl_->addAudioInput(settings);
}
void TranscodeWriter::setMetadata(std::vector<MetadataItem> items) { impl_->setMetadata(std::move(items)); }
void TranscodeWriter::setShouldOptimizeForNetworkUse(bool value) noexcept { impl_->setOptimizeForNetworkUse(value); }
bool TranscodeWriter::startWriting() { return impl_->startWriting(); }
void TranscodeWriter::startSession(double sourceTimeSeconds) { impl_->startSession(sourceTimeSeconds); }
void TranscodeWriter::finishWriting() { impl_->finishWriting(); }
AssetWriter::Status TranscodeWriter::status() const { return impl_->status(); }
void TranscodeWriter::cancelWriting() { impl_->cancelWriting(); }
const PlatformError* TranscodeWriter::error() const { return impl_->error(); }

} // namespace VideoCore
