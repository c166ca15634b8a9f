#pragma once

namespace VideoCore {

// One unit of media moved from a reader output to a writer input: a decoded frame for a
// transcode, a compressed packet for a remux. Each platform reader makes the kind its writer
// inputs take; the coordinator only reads the presentation time.
class MediaSample {
public:
    virtual ~MediaSample() = default;

    // Seconds on the source's timeline; may be NaN or infinite when the source gives none.
    virtual double presentationTimeSeconds() const = 0;
};

} // namespace VideoCore
