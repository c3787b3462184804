#pragma once
// Brings one delivery file to its loudness target under the true-peak limit: finds the gain,
// corrects it for the encoder's loudness change, and writes and measures up to four passes.
// Every function streams 4,096-frame blocks and stops at the next block once `stop` is asked.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <utility>

#include "AudioCore/Renderer.hpp"
#include "AudioCore/Limiter.hpp"
#include "StudioAudio/export/ExportError.hpp"
#include "StudioAudio/export/ExportFile.hpp"
#include "StudioAudio/export/ExportReport.hpp"
#include "StudioAudio/export/ExportTarget.hpp"
#include "AudioCore/Loudness.hpp"

namespace StudioAudio::Finishing {

inline constexpr double peakLimit = -1.15;    // dBTP of a finished file
inline constexpr double overshootStep = 0.1;  // dB the ceiling drops below an overshoot
inline constexpr double fileTolerance = 0.2;  // LU
inline constexpr double gainTolerance = 0.1;  // LU
inline constexpr int gainAttempts = 2;
// A file's later passes find their gain in up to three limited passes, each step as large as
// the last one's loudness change per dB asks (at least 0.1 LU per dB, at most 12 dB a step).
inline constexpr int searchAttempts = 3;
inline constexpr double minimumSlope = 0.1;
inline constexpr double largestStep = 12.0;
inline constexpr int writingPasses = 4;
inline constexpr std::int64_t block = 4096;           // frames
inline constexpr std::int64_t probeFrames = 2880000;  // one minute from the middle
inline constexpr std::int64_t progressInterval = 1048576;

// The limited pass is left out where the mix's true peak after the gain stays this far (dB)
// under the ceiling: the limiter does not act there (its detector sees the end of the mix
// followed by silence, the meter's a mirrored end, hence a margin).
inline constexpr double untouchedMargin = 1.0;

// 10^(dB / 20).
double amplitude(double decibels);

// A stereo limiter of that gain and ceiling (dB).
std::unique_ptr<AudioCore::Limiter> limiterFor(double gain, double ceiling);

// The limiter's first ceiling for a format: -1.15 dB minus its margin.
double firstCeiling(ExportFormat format);

// Consumer of limited blocks: interleaved stereo samples and their frame count.
using BlockSink = std::function<std::expected<void, ExportError>(const float* samples, std::int64_t frames)>;
// Frames processed so far in a pass, latency included.
using PassProgress = std::function<void(std::int64_t processed)>;

// One pass of the mix through the limiter over length + latency frames; the first `latency`
// output frames are dropped, so exactly `length` frames reach the sink. Progress is reported each
// time the processed frames reach a multiple of 1,048,576.
std::expected<void, ExportError> limit(AudioCore::Renderer& renderer, std::int64_t length, AudioCore::Limiter& limiter,
                                       const PassProgress& progress, const BlockSink& sink, std::stop_token stop);

// The limited mix's loudness, through a fresh stereo limiter of that gain and ceiling (dB).
std::expected<AudioCore::Loudness, ExportError> limitedLoudness(AudioCore::Renderer& renderer, std::int64_t length,
                                                                double gain, double ceiling, std::stop_token stop);

// The gain that brings the limited mix to the target, and the limited pass's loudness when the
// search settled on it (within 0.1 LU, or no finite loudness). Without a target: gain 1, nothing.
struct Gain {
  double gain;
  std::optional<AudioCore::Loudness> limited;
};
std::expected<Gain, ExportError> finishing(AudioCore::Renderer& renderer, std::int64_t length,
                                           const AudioCore::Loudness& mix, const ExportTarget& target, double ceiling,
                                           std::stop_token stop);

// What the format's encoder changes over the middle minute, written to the scratch file
// `probe`: the loudness (LU, encoded minus source) and how far the encoded true peak lies above
// the ceiling (dB). Does not look at `stop`: it is one minute.
struct EncoderChange {
  double loudness;
  double peak;
};
std::expected<EncoderChange, ExportError> encodingLoss(AudioCore::Renderer& renderer, std::int64_t length,
                                                       double gain, double ceiling, ExportFormat format,
                                                       const std::filesystem::path& probe);

// The gain, from `gain` on, that brings the limited mix under `ceiling` to `aim` (LUFS) within
// 0.1 LU, in at most three limited passes (the last gain found where they do not reach it).
std::expected<double, ExportError> gainFor(AudioCore::Renderer& renderer, std::int64_t length, double aim,
                                           double ceiling, double gain, std::stop_token stop);

// The loudness of a whole audio file, with its own one or two channels.
std::expected<AudioCore::Loudness, ExportError> measureFile(const std::filesystem::path& file,
                                                            std::stop_token stop = {});

// Whether a limiter of this gain and ceiling leaves the mix untouched (see `untouchedMargin`).
bool untouched(const AudioCore::Loudness& mix, double gain, double ceiling);

// The gain and ceiling of a file's written pass.
struct Start {
  double gain;
  double ceiling;
};

// The first pass of a format: its first ceiling and the gain that brings the limited mix to
// the target, corrected for the encoder's loudness change (a probe at "partial" + ".probe",
// which never remains). Where the probe's encoded peaks overshoot the ceiling by more than the
// format's margin, the ceiling is lowered by what they overshot and the gain found again.
std::expected<Start, ExportError> started(AudioCore::Renderer& renderer, std::int64_t length,
                                          const AudioCore::Loudness& mix, const ExportTarget& target,
                                          ExportFormat format, const std::filesystem::path& partial,
                                          std::stop_token stop);

// What a written pass's measurement says: the file is done, or the pass to write next.
struct Verdict {
  bool done;
  Start next;
};
Verdict judged(const AudioCore::Loudness& measured, const ExportTarget& target, const Start& pass);

// Writes the file to `partial` in one pass and measures it.
std::expected<AudioCore::Loudness, ExportError> writtenPass(AudioCore::Renderer& renderer, std::int64_t length,
                                                            const ExportFile& file,
                                                            const std::filesystem::path& partial, const Start& pass,
                                                            const PassProgress& progress, std::stop_token stop);

// The pass after one that missed, written with `pass` and measured as `measured`, whose verdict
// proposed `next`: its ceiling, and the gain that brings the limited mix under it to the target
// less the loudness the encoder changed in `pass` (limited passes, `gainFor`).
std::expected<Start, ExportError> nextPass(AudioCore::Renderer& renderer, std::int64_t length,
                                           const ExportTarget& target, const Start& pass,
                                           const AudioCore::Loudness& measured, const Start& next,
                                           std::stop_token stop);

// Goes on from pass `number`, written with `pass` and measured as `measured`, until the file
// meets the target and the peak limit, at most four passes in all; each later pass's gain comes
// from `nextPass`.
std::expected<ExportReport, ExportError> finished(AudioCore::Renderer& renderer, std::int64_t length,
                                                  const ExportTarget& target, const ExportFile& file,
                                                  const std::filesystem::path& partial, Start pass, int number,
                                                  AudioCore::Loudness measured,
                                                  const std::function<void(double)>& progress, std::stop_token stop);

// Writes the file to `partial` (never to its final URL) until it meets the target and the
// peak limit, at most four passes. Progress is this file's fraction, 0 to 1. The probe file
// ("partial" + ".probe") never remains; the partial file may remain after a failure.
std::expected<ExportReport, ExportError> written(AudioCore::Renderer& renderer, std::int64_t length,
                                                 const AudioCore::Loudness& mix, const ExportTarget& target,
                                                 const ExportFile& file, const std::filesystem::path& partial,
                                                 const std::function<void(double)>& progress, std::stop_token stop);

}  // namespace StudioAudio::Finishing
