/*
 * Muxes already compressed packets from several inputs into one file, with all state in a
 * mutex-guarded State that queued callbacks reach only through weak pointers. Inputs, transforms
 * and metadata are set first; startWriting then writes display matrices, metadata and the header,
 * append and markAsFinished run until finishWriting writes the trailer. After each change that can
 * make an input ready, the inputs waiting to be told are collected under the lock and their blocks
 * posted to their queues outside it, and each block's return repeats that check.
 */
#include "VideoCore/Platform/FFmpeg/Passthrough/PassthroughWriter.h"

#include "VideoCore/Platform/FFmpeg/Encoding.h"
#include "VideoCore/Platform/FFmpeg/MetadataWriter.h"
#include "VideoCore/Platform/FFmpeg/OutputFile.h"
#include "VideoCore/Platform/FFmpeg/Passthrough/PassthroughWriterInput.h"
#include "VideoCore/Platform/Media/TrackLead.h"
#include "VideoCore/Support/SerialQueue.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace VideoCore {

namespace {

// A display-matrix entry in 16.16 fixed point; a value that does not fit gives 0.
std::int32_t fixed16(double value) {
    // Example: 1.0 gives 65536 and -1.0 gives -65536; NaN or a value beyond about ±32768 gives 0.
    const double scaled = std::round(value * 65536.0);
    if (!std::isfinite(scaled) || scaled < INT32_MIN || scaled > INT32_MAX) return 0;
    return static_cast<std::int32_t>(scaled);
}

// Stores the transform as the stream's display matrix; the identity needs none.
void setDisplayMatrix(AVStream& stream, const AffineTransform& transform) {
    // The identity leaves the stream with no display matrix side data at all.
    if (transform == AffineTransform::identity()) return;
    // Row order a, b, u / c, d, v / tx, ty, w with the last column 0, 0 and 1 in 2.30 fixed point,
    // which 1 << 30 is; a 90° turn (a 0, b 1, c -1, d 0) gives {0, 65536, 0, -65536, 0, 0, 0, 0, 1
    // << 30}.
    const std::int32_t matrix[9] = {fixed16(transform.a),  fixed16(transform.b),  0,
                                    fixed16(transform.c),  fixed16(transform.d),  0,
                                    fixed16(transform.tx), fixed16(transform.ty), 1 << 30};
    auto* data = av_stream_new_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, sizeof matrix);
    if (!data) throw ffmpeg::makeError(AVERROR(ENOMEM));
    std::memcpy(data, matrix, sizeof matrix);
}

} // namespace

// Held by shared pointer so queued callbacks can keep a weak reference and stop once the writer is
// gone.
struct PassthroughWriter::State {
    struct Input {
        AVStream* stream = nullptr;
        AffineTransform transform;
        bool finished = false;
        // Decoding time of the last sample appended; -infinity before the first.
        double lastTimeSeconds = -std::numeric_limits<double>::infinity();
        // Who wants to hear that the input is ready, and whether that call is queued or running.
        std::weak_ptr<SerialQueue> queue;
        // Shared so wake can copy the block out under the lock and run it later without the lock,
        // even if a new request replaces it meanwhile.
        std::shared_ptr<std::function<void()>> block;
        // Keeps at most one call per input queued or running: takeReadyInputs skips the input
        // while set, and the call clears it when the block returns.
        bool blockPending = false;
    };
    using Wakeup = std::pair<std::shared_ptr<SerialQueue>, std::size_t>;

    mutable std::mutex mutex; // guards everything below
    std::filesystem::path url;
    ffmpeg::OutputFormatContext output;
    std::vector<Input> inputs;
    std::vector<MetadataItem> metadata;
    bool optimizeForNetworkUse = false;
    Status status = Status::unknown;
    std::optional<PlatformError> error;

    // Expects the mutex held; returns false so callers can return its result directly.
    bool fail(int code) {
        closeFile();
        status = Status::failed;
        error = ffmpeg::outputFileError(url, code);
        return false;
    }

    void closeFile() noexcept {
        if (output) ffmpeg::closeOutputFile(output.get());
    }

    // The input is compared with each other unfinished input through isTooFarAhead; finished
    // inputs hold no one back, so finishing the slowest track can free the rest.
    bool isReady(std::size_t index) const {
        if (status != Status::writing || index >= inputs.size()) return false;
        const auto& self = inputs[index];
        if (self.finished) return false;
        for (const auto& other : inputs) {
            if (&other == &self || other.finished) continue;
            if (isTooFarAhead(self.lastTimeSeconds, other.lastTimeSeconds)) return false;
        }
        return true;
    }

    // The inputs that asked to be told and are ready now, each marked as having a call pending.
    std::vector<Wakeup> takeReadyInputs() {
        std::vector<Wakeup> ready;
        for (std::size_t index = 0; index < inputs.size(); ++index) {
            auto& input = inputs[index];
            // A dead queue is skipped and leaves blockPending false, so that input is not told
            // again until a new request.
            if (!input.block || input.blockPending || !isReady(index)) continue;
            auto queue = input.queue.lock();
            if (!queue) continue;
            input.blockPending = true;
            ready.emplace_back(std::move(queue), index);
        }
        return ready;
    }

    // Calls each input's block on its queue. Once a call returns the input is told again if it is
    // still ready, the way a pass expects to be fed until its input stops asking.
    static void wake(const std::shared_ptr<State>& state, std::vector<Wakeup> ready) {
        // The queued call holds only a weak reference, so a destroyed writer stops the chain after
        // the current block.
        std::weak_ptr<State> weakState = state;
        for (auto& [queue, index] : ready) {
            std::shared_ptr<std::function<void()>> block;
            {
                std::lock_guard guard(state->mutex);
                // Read under the lock because inputs is guarded; posting and running happen
                // without it, so the block may call append or any other locking method.
                block = state->inputs[index].block;
            }
            queue->async([weakState, index = index, block] {
                (*block)();
                auto state = weakState.lock();
                if (!state) return;
                std::vector<Wakeup> next;
                {
                    std::lock_guard guard(state->mutex);
                    // Cleared before the recheck so this input itself is queued again if it is
                    // still ready.
                    state->inputs[index].blockPending = false;
                    next = state->takeReadyInputs();
                }
                // Posting is asynchronous, so this returns at once instead of recursing into the
                // next block.
                wake(state, std::move(next));
            });
        }
    }
};

PassthroughWriter::PassthroughWriter() : state_(std::make_shared<State>()) {}

std::shared_ptr<PassthroughWriter> PassthroughWriter::create(std::filesystem::path url, VideoContainerFormat container) {
    std::shared_ptr<PassthroughWriter> writer(new PassthroughWriter());
    State& state = *writer->state_;
    state.url = url;
    // Only the muxer is set up here; openOutputFile in startWriting opens the file.
    state.output = ffmpeg::makeFileOutput(avFileType(container), url);
    return writer;
}

PassthroughWriter::~PassthroughWriter() = default;

bool PassthroughWriter::canAddInput(const PassthroughTrackFormat& format) const {
    std::lock_guard guard(state_->mutex);
    // Inputs can be added only while the status is unknown, that is, before startWriting.
    return state_->status == Status::unknown && format.isStorableIn(*state_->output->oformat);
}

std::shared_ptr<PassthroughWriterInput> PassthroughWriter::addInput(const PassthroughTrackFormat& format) {
    if (!canAddInput(format)) {
        throw PlatformError("The container cannot store this track unchanged", "FFmpeg", AVERROR(EINVAL));
    }
    std::lock_guard guard(state_->mutex);
    AVStream* stream = avformat_new_stream(state_->output.get(), nullptr);
    if (!stream) throw ffmpeg::makeError(AVERROR(ENOMEM));
    format.configure(*stream, *state_->output->oformat);
    // An input's number is its position in inputs, which only grows, so numbers handed out stay
    // valid.
    state_->inputs.emplace_back().stream = stream;
    return std::make_shared<PassthroughWriterInput>(shared_from_this(), static_cast<int>(state_->inputs.size()) - 1);
}

void PassthroughWriter::setMetadata(std::vector<MetadataItem> items) {
    std::lock_guard guard(state_->mutex);
    state_->metadata = std::move(items);
}

void PassthroughWriter::setShouldOptimizeForNetworkUse(bool optimize) {
    std::lock_guard guard(state_->mutex);
    state_->optimizeForNetworkUse = optimize;
}

bool PassthroughWriter::startWriting() {
    std::vector<State::Wakeup> ready;
    {
        std::lock_guard guard(state_->mutex);
        State& state = *state_;
        if (state.status != Status::unknown) return false;
        state.status = Status::writing;
        // The status never goes back to unknown, so startWriting runs at most once; a writer
        // without inputs fails.
        if (state.inputs.empty()) return state.fail(AVERROR(EINVAL));
        try {
            // Side data and metadata are put in place before the header is written, while the
            // muxer still takes them in.
            for (const auto& input : state.inputs) setDisplayMatrix(*input.stream, input.transform);
            writeMetadataItems(state.output.get(), state.metadata);
        } catch (const PlatformError& failure) {
            return state.fail(failure.code());
        }
        if (int result = ffmpeg::openOutputFile(state.output.get(), state.url); result < 0) {
            return state.fail(result);
        }
        // avformat_write_header removes the options it used and leaves the rest, which
        // unusedOptions then owns and frees.
        AVDictionary* rawOptions = nullptr;
        if (state.optimizeForNetworkUse) av_dict_set(&rawOptions, "movflags", "+faststart", 0);
        int result = 0;
        try {
            addMetadataMuxerOptions(&rawOptions);
        } catch (const PlatformError& failure) {
            result = failure.code();
        }
        if (result == 0) result = avformat_write_header(state.output.get(), &rawOptions);
        const ffmpeg::Dictionary unusedOptions(rawOptions);
        if (result < 0) return state.fail(result);
        // Inputs that asked for data before writing started are woken now that isReady can answer
        // true.
        ready = state.takeReadyInputs();
    }
    // wake runs outside the lock because it takes the same non-recursive mutex for each input.
    State::wake(state_, std::move(ready));
    return true;
}

bool PassthroughWriter::finishWriting() {
    std::lock_guard guard(state_->mutex);
    State& state = *state_;
    if (state.status != Status::writing) return false;
    // On failure fail closes the file; on success closeOutputFile finishes it.
    if (int result = av_write_trailer(state.output.get()); result < 0) return state.fail(result);
    if (int result = ffmpeg::closeOutputFile(state.output.get()); result < 0) return state.fail(result);
    state.status = Status::completed;
    return true;
}

AssetWriter::Status PassthroughWriter::status() const {
    std::lock_guard guard(state_->mutex);
    return state_->status;
}

void PassthroughWriter::cancelWriting() {
    std::lock_guard guard(state_->mutex);
    if (state_->status != Status::writing) return;
    // The file is closed but left in place; later appends see a status other than writing and
    // return false.
    state_->status = Status::cancelled;
    state_->closeFile();
}

const PlatformError* PassthroughWriter::error() const {
    std::lock_guard guard(state_->mutex);
    return state_->error ? &*state_->error : nullptr;
}

bool PassthroughWriter::isReadyForMoreMediaData(int input) const {
    std::lock_guard guard(state_->mutex);
    return input >= 0 && state_->isReady(static_cast<std::size_t>(input));
}

bool PassthroughWriter::append(int input, PassthroughSample sample) noexcept {
    std::vector<State::Wakeup> ready;
    {
        std::lock_guard guard(state_->mutex);
        State& state = *state_;
        if (state.status != Status::writing || input < 0 || input >= static_cast<int>(state.inputs.size()) ||
            state.inputs[input].finished || !sample.packet_) {
            return false;
        }
        auto& target = state.inputs[input];
        AVPacket* packet = sample.packet_.get();
        // Example: pts 3003 in 1/30000 becomes 6006 in a stream time base of 1/60000.
        av_packet_rescale_ts(packet, AVRational{sample.timeBaseNumerator_, sample.timeBaseDenominator_},
                             target.stream->time_base);
        packet->stream_index = target.stream->index;
        // pos is a byte offset in the source file, meaningless in the new one, so -1 marks it
        // unknown.
        packet->pos = -1;
        // Decoding time is preferred since samples arrive in decoding order; a sample with neither
        // stamp leaves lastTimeSeconds unchanged.
        const std::int64_t stamp = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
        if (stamp != AV_NOPTS_VALUE) {
            target.lastTimeSeconds = static_cast<double>(stamp) * av_q2d(target.stream->time_base);
        }
        // The muxer takes the packet's data over; nothing is copied.
        if (int result = av_interleaved_write_frame(state.output.get(), packet); result < 0) return state.fail(result);
        try {
            // Allocation failures here and in wake are turned into a failed writer because append
            // is noexcept.
            ready = state.takeReadyInputs();
        } catch (const std::bad_alloc&) {
            return state.fail(AVERROR(ENOMEM));
        }
    }
    try {
        State::wake(state_, std::move(ready));
    } catch (const std::bad_alloc&) {
        // The lock was released before waking, so it is taken again to record the failure.
        std::lock_guard guard(state_->mutex);
        return state_->fail(AVERROR(ENOMEM));
    }
    return true;
}

void PassthroughWriter::markAsFinished(int input) {
    std::vector<State::Wakeup> ready;
    {
        std::lock_guard guard(state_->mutex);
        if (input < 0 || input >= static_cast<int>(state_->inputs.size())) return;
        // Accepted in any status; a finished input no longer holds back the others, so inputs
        // waiting on it may now be ready.
        state_->inputs[input].finished = true;
        ready = state_->takeReadyInputs();
    }
    State::wake(state_, std::move(ready));
}

void PassthroughWriter::setTransform(int input, const AffineTransform& transform) {
    std::lock_guard guard(state_->mutex);
    // Reaches the file only through startWriting, which writes each transform as its input's
    // display matrix.
    if (input >= 0 && input < static_cast<int>(state_->inputs.size())) state_->inputs[input].transform = transform;
}

void PassthroughWriter::requestMediaDataWhenReady(int input, const std::shared_ptr<SerialQueue>& queue,
                                                  std::function<void()> block) {
    std::vector<State::Wakeup> ready;
    {
        std::lock_guard guard(state_->mutex);
        if (input < 0 || input >= static_cast<int>(state_->inputs.size())) return;
        auto& target = state_->inputs[input];
        // A new request replaces the earlier queue and block; the queue is held weakly, so a queue
        // that is gone stops the calls.
        target.queue = queue;
        target.block = std::make_shared<std::function<void()>>(std::move(block));
        // An input already ready has its block queued at once, not only at the next change.
        ready = state_->takeReadyInputs();
    }
    State::wake(state_, std::move(ready));
}

} // namespace VideoCore
