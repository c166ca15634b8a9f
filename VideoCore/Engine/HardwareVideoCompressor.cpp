/*
 * Forwards inspections and plan previews to the held inspector and solver, and runs each
 * compression through a new orchestrator that reaches this compressor's own inspection, transcode
 * pass and size routines.
 */
#include "VideoCore/Engine/HardwareVideoCompressor.h"

#include "VideoCore/Engine/CompressOrchestrator.h"

namespace VideoCore {

VideoInspection HardwareVideoCompressor::inspect(const std::filesystem::path& url) const {
    return inspector.inspect(url);
}

BitratePlan HardwareVideoCompressor::previewPlan(const VideoInspection& inspection,
                                                 const CompressionRequest& request) const {
    return solver.makePlan(inspection, request);
}

CompressionResult HardwareVideoCompressor::compress(const std::filesystem::path& sourceURL,
                                                    const CompressionRequest& request,
                                                    const ProgressCallback& onProgress,
                                                    const CancellationToken& cancellation) const {
    // The lambdas capture this, so the orchestrator stays local to the call; each pass it starts
    // runs executeTranscodePipeline, which writes its own temporary file.
    CompressOrchestrator orchestrator(
        [this](const std::filesystem::path& url) { return inspector.inspect(url); },
        [this](const TranscodePassParameters& parameters, const ProgressCallback& progress,
               const CancellationToken& token) { return executeTranscodePipeline(parameters, progress, token); },
        &HardwareVideoCompressor::fileSize, solver);
    return orchestrator.compress(sourceURL, request, onProgress, cancellation);
}

} // namespace VideoCore
