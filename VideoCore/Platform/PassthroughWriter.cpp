/*
 * Writes a container through the FFmpeg muxer. The constructor allocates the output context,
 * addInput creates streams, startWriting opens the file and writes the header, append rescales
 * each packet and hands it to the interleaving muxer, and finishWriting writes the trailer and
 * closes the file. State holds the status. Any library failure sets it to failed, keeps the error
 * and closes the file. Each input's lastTimeSeconds drives isReadyForMoreMediaData.
 */
#include "VideoCore/Platform/PassthroughWriter.h"

#include "VideoCore/Platform/FFmpegRAII.h"

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace VideoCore {

namespace {

// How far one input may run ahead of the slowest unfinished one before it stops taking samples.
constexpr double interleaveWindowSeconds = 1.0;

} // namespace

struct PassthroughWriter::State {
    struct Input {
        AVStream* stream;
        bool finished = false;
        // Decoding time of the last sample appended; -infinity before the first.
        double lastTimeSeconds = -std::numeric_limits<double>::infinity();
    };

    std::filesystem::path url;
    ffmpeg::OutputFormatContext output;
    std::vector<Input> inputs;
    bool optimizeForNetworkUse = false;
    Status status = Status::unknown;
    std::optional<PlatformError> error;

    // It returns false so callers can write `return state.fail(code)`.
    bool fail(int code) {
        status = Status::failed;
        error = ffmpeg::makeError(code);
        return false;
    }

    void closeFile() noexcept {
        // avio_closep nulls pb, so a second call does nothing.
        if (output && output->pb) avio_closep(&output->pb);
    }
};

PassthroughWriter::PassthroughWriter(std::filesystem::path url, VideoContainerFormat container)
    : state_(std::make_unique<State>()) {
    state_->url = std::move(url);
    const std::string muxer(avFileType(container));
    AVFormatContext* context = nullptr;
    ffmpeg::check(avformat_alloc_output_context2(&context, nullptr, muxer.c_str(), state_->url.c_str()));
    // reset runs only after check returns, so the context has an owner only once it exists.
    state_->output.reset(context);
    // No "encoder" tag and no wall-clock times: the same input always gives the same file.
    context->flags |= AVFMT_FLAG_BITEXACT;
}

PassthroughWriter::~PassthroughWriter() = default;

bool PassthroughWriter::canAddInput(const PassthroughTrackFormat& format) const {
    // Inputs can be added only while the status is unknown, that is, before startWriting.
    return state_->status == Status::unknown && format.isStorableIn(*state_->output->oformat);
}

int PassthroughWriter::addInput(const PassthroughTrackFormat& format) {
    if (!canAddInput(format)) {
        throw PlatformError("The container cannot store this track unchanged", "FFmpeg", AVERROR(EINVAL));
    }
    AVStream* stream = avformat_new_stream(state_->output.get(), nullptr);
    if (!stream) throw ffmpeg::makeError(AVERROR(ENOMEM));
    format.configure(*stream, *state_->output->oformat);
    state_->inputs.push_back({stream});
    // The index is the input's position in inputs, which append, isReadyForMoreMediaData and
    // markAsFinished use.
    return static_cast<int>(state_->inputs.size()) - 1;
}

void PassthroughWriter::setShouldOptimizeForNetworkUse(bool optimize) noexcept {
    state_->optimizeForNetworkUse = optimize;
}

bool PassthroughWriter::startWriting() {
    State& state = *state_;
    if (state.status != Status::unknown) return false;
    state.status = Status::writing;
    // The status is already writing, so a writer with no inputs ends as failed and cannot be
    // started again.
    if (state.inputs.empty()) return state.fail(AVERROR(EINVAL));
    if (int result = avio_open(&state.output->pb, state.url.c_str(), AVIO_FLAG_WRITE); result < 0) {
        return state.fail(result);
    }
    const char* movFlags = state.optimizeForNetworkUse ? "+faststart+use_metadata_tags" : "+use_metadata_tags";
    AVDictionary* rawOptions = nullptr;
    av_dict_set(&rawOptions, "movflags", movFlags, 0);
    const int result = avformat_write_header(state.output.get(), &rawOptions);
    // avformat_write_header leaves the options it did not use in the dictionary; wrapping it here
    // takes what remains.
    const ffmpeg::Dictionary unusedOptions(rawOptions);
    if (result < 0) {
        state.closeFile();
        return state.fail(result);
    }
    return true;
}

bool PassthroughWriter::isReadyForMoreMediaData(int input) const noexcept {
    const State& state = *state_;
    if (state.status != Status::writing || input < 0 || input >= static_cast<int>(state.inputs.size())) return false;
    const auto& self = state.inputs[input];
    if (self.finished) return false;
    for (const auto& other : state.inputs) {
        if (&other == &self || other.finished) continue;
        // Example: self at 3.5 s and an unfinished input at 2.4 s gives 3.5 > 3.4, so it is not
        // ready; with the other at 2.5 s it is ready again.
        if (self.lastTimeSeconds > other.lastTimeSeconds + interleaveWindowSeconds) return false;
    }
    return true;
}

bool PassthroughWriter::append(int input, PassthroughSample sample) {
    State& state = *state_;
    if (state.status != Status::writing || input < 0 || input >= static_cast<int>(state.inputs.size()) ||
        state.inputs[input].finished || !sample.packet_) {
        return false;
    }
    auto& target = state.inputs[input];
    AVPacket* packet = sample.packet_.get();
    const AVRational sourceTimeBase{sample.timeBaseNumerator_, sample.timeBaseDenominator_};
    // The stream's time base is read here, after the header was written, because the muxer may set
    // it then.
    av_packet_rescale_ts(packet, sourceTimeBase, target.stream->time_base);
    packet->stream_index = target.stream->index;
    // The position -1 marks the byte offset as unknown, so none from the source file is carried
    // over.
    packet->pos = -1;
    const std::int64_t stamp = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
    // dts is preferred and pts is the fallback; a packet with neither leaves lastTimeSeconds as it
    // was. Example: dts 90000 in 1/90000 gives 1.0 s.
    if (stamp != AV_NOPTS_VALUE) target.lastTimeSeconds = static_cast<double>(stamp) * av_q2d(target.stream->time_base);
    // The muxer takes the packet's data over; nothing is copied.
    if (int result = av_interleaved_write_frame(state.output.get(), packet); result < 0) {
        state.closeFile();
        return state.fail(result);
    }
    return true;
}

void PassthroughWriter::markAsFinished(int input) noexcept {
    // Out-of-range indexes are ignored. A finished input is also refused by append.
    if (input >= 0 && input < static_cast<int>(state_->inputs.size())) state_->inputs[input].finished = true;
}

bool PassthroughWriter::finishWriting() {
    State& state = *state_;
    if (state.status != Status::writing) return false;
    if (int result = av_write_trailer(state.output.get()); result < 0) {
        state.closeFile();
        return state.fail(result);
    }
    // The trailer succeeded, but a failed close still leaves the status failed rather than
    // completed.
    if (int result = avio_closep(&state.output->pb); result < 0) return state.fail(result);
    state.status = Status::completed;
    return true;
}

void PassthroughWriter::cancelWriting() noexcept {
    // Only a writer that is writing can be cancelled; after completion or failure this does
    // nothing.
    if (state_->status != Status::writing) return;
    state_->status = Status::cancelled;
    state_->closeFile();
}

PassthroughWriter::Status PassthroughWriter::status() const noexcept { return state_->status; }

const PlatformError* PassthroughWriter::error() const noexcept {
    // The pointer points into the writer's state and lives as long as the writer.
    return state_->error ? &*state_->error : nullptr;
}

} // namespace VideoCore
