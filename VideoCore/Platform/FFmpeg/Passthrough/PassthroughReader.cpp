#include "VideoCore/Platform/FFmpeg/Passthrough/PassthroughReader.h"

#include "VideoCore/Platform/FFmpeg/FFmpegRAII.h"
#include "VideoCore/Platform/FFmpeg/LocalInput.h"
#include "VideoCore/Platform/FFmpeg/Passthrough/PassthroughReaderOutput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <deque>
#include <new>
#include <string>
#include <vector>

namespace VideoCore {

namespace {

// The demuxer hands out a short read as a packet flagged corrupt and a read past the end of a
// cut-off file as a plain end of file; both mean the file did not hold what its index promised.
PlatformError truncatedFileError() {
    return PlatformError("The file ends before its last sample", "FFmpeg", AVERROR_INVALIDDATA);
}

} // namespace

struct PassthroughReader::State {
    struct Output {
        int streamIndex = -1;
        std::deque<ffmpeg::Packet> waiting;
        std::int64_t received = 0;
        std::int64_t firstDts = AV_NOPTS_VALUE;
    };

    std::shared_ptr<MediaAsset> asset;
    AVFormatContext* input = nullptr; // the asset's demuxer
    std::deque<Output> outputs; // a deque: an Output does not move once added
    std::vector<int> outputOfStream; // -1 for a stream nobody reads
    ffmpeg::Packet packet = ffmpeg::makePacket();
    bool reachedEnd = false;
    Status status = Status::unknown;
    std::optional<PlatformError> error;

    void fail(PlatformError failure) {
        if (status != Status::reading) return;
        status = Status::failed;
        error = std::move(failure);
        for (auto& output : outputs) output.waiting.clear();
    }

    bool allOutputsDrained() const {
        for (const auto& output : outputs) {
            if (!output.waiting.empty()) return false;
        }
        return true;
    }

    // At the end of the file every read track must have given every sample its index lists.
    void checkEndOfFile() {
        if (input->pb && input->pb->error < 0) return fail(ffmpeg::makeError(input->pb->error));
        for (const auto& output : outputs) {
            const AVStream* stream = input->streams[output.streamIndex];
            if (output.received < avformat_index_get_entries_count(stream)) return fail(truncatedFileError());
        }
        reachedEnd = true;
    }

    // Without timestamp fill-in the demuxer leaves the duration of samples with a composition
    // offset (B-frames) at zero, and the muxer would end the track where the last sample starts.
    // The sample table knows better: a sample lasts until the next one is decoded, the last one
    // until the track ends.
    std::int64_t storedDuration(const Output& output, const AVPacket& sample) const {
        if (sample.dts == AV_NOPTS_VALUE || !(input->flags & AVFMT_FLAG_NOFILLIN)) return 0;
        AVStream* stream = input->streams[output.streamIndex];
        const int count = avformat_index_get_entries_count(stream);
        std::int64_t end = AV_NOPTS_VALUE;
        if (output.received + 1 < count)
            end = avformat_index_get_entry(stream, static_cast<int>(output.received + 1))->timestamp;
        else if (stream->duration != AV_NOPTS_VALUE && output.firstDts != AV_NOPTS_VALUE)
            end = output.firstDts + stream->duration;
        return end != AV_NOPTS_VALUE && end > sample.dts ? end - sample.dts : 0;
    }

    // Reads one packet into its output's queue; false at the end of the file or on failure.
    bool readOnePacket() {
        for (;;) {
            const int result = ffmpeg::retryingTransient([&] { return av_read_frame(input, packet.get()); });
            if (result == AVERROR_EOF) {
                checkEndOfFile();
                return false;
            }
            if (result < 0) {
                fail(ffmpeg::makeError(result));
                return false;
            }
            if (packet->flags & AV_PKT_FLAG_CORRUPT) {
                av_packet_unref(packet.get());
                fail(truncatedFileError());
                return false;
            }
            const int owner = packet->stream_index < static_cast<int>(outputOfStream.size())
                                  ? outputOfStream[packet->stream_index]
                                  : -1;
            if (owner < 0) {
                av_packet_unref(packet.get());
                continue;
            }
            Output& output = outputs[owner];
            if (output.firstDts == AV_NOPTS_VALUE) output.firstDts = packet->dts;
            if (packet->duration <= 0) packet->duration = storedDuration(output, *packet);
            ffmpeg::Packet moved = ffmpeg::makePacket();
            av_packet_move_ref(moved.get(), packet.get());
            output.waiting.push_back(std::move(moved));
            ++output.received;
            return true;
        }
    }
};

PassthroughReader::PassthroughReader() : state_(std::make_unique<State>()) {}

std::shared_ptr<PassthroughReader> PassthroughReader::create(std::shared_ptr<MediaAsset> asset) {
    if (!asset || !asset->formatContext()) throw ffmpeg::makeError(AVERROR(EINVAL));
    std::shared_ptr<PassthroughReader> reader(new PassthroughReader());
    State& state = *reader->state_;
    state.input = asset->formatContext();
    state.asset = std::move(asset);
    state.outputOfStream.assign(state.input->nb_streams, -1);
    return reader;
}

PassthroughReader::~PassthroughReader() = default;

std::optional<PassthroughTrackFormat> PassthroughReader::formatDescription(int streamIndex) const {
    if (streamIndex < 0 || streamIndex >= static_cast<int>(state_->input->nb_streams)) return std::nullopt;
    return PassthroughTrackFormat(*state_->input->streams[streamIndex]);
}

bool PassthroughReader::canAddOutput(int streamIndex) const {
    return state_->status == Status::unknown && streamIndex >= 0 &&
           streamIndex < static_cast<int>(state_->outputOfStream.size()) && state_->outputOfStream[streamIndex] < 0;
}

std::shared_ptr<AssetReaderOutput> PassthroughReader::addOutput(int streamIndex) {
    if (!canAddOutput(streamIndex)) throw PlatformError("The track cannot be read here", "FFmpeg", AVERROR(EINVAL));
    const int index = static_cast<int>(state_->outputs.size());
    state_->outputs.emplace_back().streamIndex = streamIndex;
    state_->outputOfStream[streamIndex] = index;
    return std::make_shared<PassthroughReaderOutput>(shared_from_this(), index);
}

bool PassthroughReader::startReading() {
    if (state_->status != Status::unknown) return false;
    // Samples of tracks nobody reads are skipped by the demuxer without reading their bytes.
    for (unsigned int i = 0; i < state_->input->nb_streams; ++i) {
        if (state_->outputOfStream[i] < 0) state_->input->streams[i]->discard = AVDISCARD_ALL;
    }
    // Unparsed samples carry the time stamps their sample table gives, and the reader takes their
    // durations from it; filling them in again only costs.
    if (state_->input->flags & AVFMT_FLAG_NOPARSE) state_->input->flags |= AVFMT_FLAG_NOFILLIN;
    state_->status = Status::reading;
    return true;
}

std::optional<PassthroughSample> PassthroughReader::copyNextSample(int output) noexcept {
    State& state = *state_;
    if (state.status != Status::reading || output < 0 || output >= static_cast<int>(state.outputs.size())) {
        return std::nullopt;
    }
    try {
        auto& queue = state.outputs[output].waiting;
        while (queue.empty()) {
            if (state.reachedEnd || !state.readOnePacket()) {
                if (state.status == Status::reading && state.reachedEnd && state.allOutputsDrained()) {
                    state.status = Status::completed;
                }
                return std::nullopt;
            }
        }
        ffmpeg::Packet next = std::move(queue.front());
        queue.pop_front();
        const AVRational timeBase = state.input->streams[state.outputs[output].streamIndex]->time_base;
        return PassthroughSample(next.release(), timeBase.num, timeBase.den);
    } catch (const PlatformError& failure) {
        state.fail(failure);
    } catch (const std::bad_alloc&) {
        state.fail(ffmpeg::makeError(AVERROR(ENOMEM)));
    }
    return std::nullopt;
}

void PassthroughReader::cancelReading() {
    if (state_->status != Status::reading) return;
    state_->status = Status::cancelled;
    for (auto& output : state_->outputs) output.waiting.clear();
}

PassthroughReader::Status PassthroughReader::status() const { return state_->status; }

const PlatformError* PassthroughReader::error() const {
    return state_->error ? &*state_->error : nullptr;
}

} // namespace VideoCore
