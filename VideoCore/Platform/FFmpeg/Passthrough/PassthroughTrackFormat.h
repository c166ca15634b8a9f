#pragma once

#include <memory>
#include <string>

struct AVOutputFormat;
struct AVStream;

namespace VideoCore {

// How a source track's compressed samples are to be read back: its codec parameters (with the
// codec's own setup bytes), its codec tag, its time base and the stream side data that travels
// with it (HDR mastering data, for example; the display matrix is the writer input's transform).
// A writer given this hint stores the samples as they are. Copies share one immutable description.
class PassthroughTrackFormat {
public:
    enum class MediaType { video, audio, other };

    MediaType mediaType() const noexcept;
    // The codec's short name ("h264", "hevc", "prores", "aac", ...).
    std::string codecName() const;

private:
    friend class PassthroughReader;
    friend class PassthroughWriter;
    struct Description;

    explicit PassthroughTrackFormat(const AVStream& stream);

    // Whether a file of `format` can store these samples unchanged.
    bool isStorableIn(const AVOutputFormat& format) const;
    // Gives a new output stream of `format` this track's parameters, time base and side data.
    void configure(AVStream& output, const AVOutputFormat& format) const;

    std::shared_ptr<const Description> description_;
};

} // namespace VideoCore
