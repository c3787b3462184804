/*
 * Brings a rendered mix to its loudness target under a peak ceiling and writes it until the file
 * itself measures right. written picks a first gain and ceiling with started, writes one pass and
 * hands over to finished, which judges the measured file and, if needed, corrects and writes again
 * up to a fixed number of passes. Gain is a linear factor throughout, while ceilings, peaks and
 * loudness are in decibels, so corrections pass through amplitude. Each trial renders the whole
 * mix again, which is why several steps first check whether a pass can be spared.
 */
#include "StudioAudio/export/ExportFinishing.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <system_error>
#include <vector>

#include "AudioCore/Decoder.hpp"
#include "AudioCore/FileWriter.hpp"
#include "AudioCore/Meter.hpp"
#include "BlockPipe.hpp"
#include "FilePass.hpp"

namespace StudioAudio::Finishing {

namespace fs = std::filesystem;

// 20 dB is a factor of 10, and -6 dB about 0.5. Multiplying gains therefore adds their decibels.
double amplitude(double decibels) { return std::pow(10.0, decibels / 20.0); }

// Encoding can raise peaks, so the limiter aims below the allowed peak by the format's margin.
double firstCeiling(ExportFormat format) { return peakLimit - peakMargin(format); }

// A limiter holds back samples for its latency, so each pass makes a new one and starts without
// the tail of the last.
std::unique_ptr<AudioCore::Limiter> limiterFor(double gain, double ceiling) {
  return std::make_unique<AudioCore::Limiter>(2, static_cast<float>(gain), static_cast<float>(amplitude(ceiling)));
}

namespace {

std::expected<void, ExportError> failed(const std::expected<void, AudioCore::AudioError>& result) {
  if (result) return {};
  return std::unexpected(ExportError::audioError(result.error()));
}

}  // namespace

// Runs the limiter for its latency beyond the length and drops as many frames at the front, so the
// sink gets the mix undelayed and with its end. The limiter must be fresh, as the count starts at
// zero.
std::expected<void, ExportError> limit(AudioCore::Renderer& renderer, std::int64_t length, AudioCore::Limiter& limiter,
                                       const PassProgress& progress, const BlockSink& sink, std::stop_token stop) {
  const std::int64_t latency = limiter.latency();
  std::vector<float> output(block * 2);
  std::int64_t position = 0;
  return blocks(
      renderer, length, std::max<std::int64_t>(length, 0) + latency,
      [&](const float* input, std::int64_t n) -> std::expected<void, ExportError> {
        limiter.process(input, output.data(), n);
        // With a latency of 240 and blocks of 1000, the first block loses 240 frames; the next
        // gets 240 - 1000, clamped to 0, and passes whole.
        const std::int64_t skip = std::clamp<std::int64_t>(latency - position, 0, n);
        position += n;
        if (n > skip) return sink(output.data() + skip * 2, n - skip);
        return {};
      },
      progress, stop);
}

// The pipe is finished before the result is read, since the meter is fed on the other thread. It
// is also declared after the meter, so that it is destroyed first and its thread never outlives
// what it writes to.
std::expected<AudioCore::Loudness, ExportError> limitedLoudness(AudioCore::Renderer& renderer, std::int64_t length,
                                                                double gain, double ceiling, std::stop_token stop) {
  AudioCore::Meter meter(2);
  auto limiter = limiterFor(gain, ceiling);
  // The meter works on its own thread while the next blocks are rendered and limited.
  BlockPipe pipe(metering(meter), block);
  auto pass = limit(
      renderer, length, *limiter, {},
      [&](const float* samples, std::int64_t frames) { return pipe.push(samples, frames); }, stop);
  (void)pipe.finish();
  if (!pass) return std::unexpected(pass.error());
  return meter.result();
}

// Without a loudness target the gain is 1. The loudness in the result is set only when a pass
// ended the search; it stays empty when the attempts run out, and the last corrected gain is then
// unmeasured.
std::expected<Gain, ExportError> finishing(AudioCore::Renderer& renderer, std::int64_t length,
                                           const AudioCore::Loudness& mix, const ExportTarget& target, double ceiling,
                                           std::stop_token stop) {
  if (!target.loudness) return Gain{1.0, std::nullopt};
  const double aim = *target.loudness;
  // A mix at -23 with an aim of -16 needs 7 dB, a factor of about 2.24.
  double gain = amplitude(aim - mix.integrated);
  for (int attempt = 1; attempt <= gainAttempts; ++attempt) {
    auto limited = limitedLoudness(renderer, length, gain, ceiling, stop);
    if (!limited) return std::unexpected(limited.error());
    // Silence can measure as minus infinity, from which no correction can be worked out, so the
    // gain is taken as it is.
    if (!std::isfinite(limited->integrated) || std::abs(limited->integrated - aim) <= gainTolerance)
      return Gain{gain, *limited};
    gain *= amplitude(aim - limited->integrated);
  }
  return Gain{gain, std::nullopt};
}

// Encodes a short stretch and compares it with the same stretch before encoding. The probe file is
// left for the caller to remove, on success and on failure.
std::expected<EncoderChange, ExportError> encodingLoss(AudioCore::Renderer& renderer, std::int64_t length,
                                                       double gain, double ceiling, ExportFormat format,
                                                       const fs::path& probe) {
  auto limiter = limiterFor(gain, ceiling);
  const std::int64_t latency = limiter->latency();
  const std::int64_t n = std::min(std::max<std::int64_t>(length, 0), probeFrames);
  // The stretch comes from the middle: 400 frames out of 1000 start at 300.
  const std::int64_t start = (length - n) / 2;
  auto writer = AudioCore::FileWriter::open(probe, writerKind(format, length), 2);
  if (!writer) return std::unexpected(ExportError::notOpened(writer.error(), probe));
  // The stretch through the limiter a block at a time, with zeros after it for the limiter's
  // latency, whose first frames are dropped: the meter and the probe file get the limited stretch.
  AudioCore::Meter meter(2);
  std::vector<float> input(static_cast<std::size_t>(block) * 2), output(static_cast<std::size_t>(block) * 2);
  for (std::int64_t done = 0; done < n + latency;) {
    const std::int64_t count = std::min(block, n + latency - done);
    // Only frames inside the stretch are rendered. With 100 left and a latency of 240, the last
    // block has 340 frames: 100 rendered and 240 zeros.
    const std::int64_t rendered = std::clamp<std::int64_t>(n - done, 0, count);
    if (rendered > 0 && renderer.render(start + done, rendered, input.data()) != 0)
      return std::unexpected(ExportError::unreadableSource());
    std::fill(input.begin() + rendered * 2, input.begin() + count * 2, 0.0f);
    limiter->process(input.data(), output.data(), count);
    const std::int64_t skip = std::clamp<std::int64_t>(latency - done, 0, count);
    done += count;
    if (count == skip) continue;
    meter.add(output.data() + skip * 2, count - skip);
    if (auto written = failed(writer->write(output.data() + skip * 2, count - skip)); !written)
      return std::unexpected(written.error());
  }
  // The file must be closed before it is measured, so that the encoder's last frames are in it.
  if (auto closed = failed(writer->close()); !closed) return std::unexpected(closed.error());
  auto encoded = measureFile(probe);
  if (!encoded) return std::unexpected(encoded.error());
  // Loudness is compared with the limited stretch, but the peak with the ceiling, because the
  // ceiling is what started then moves.
  return EncoderChange{encoded->integrated - meter.result().integrated, encoded->truePeak - ceiling};
}

// Measures what a listener's decoder would get, not what was handed to the encoder. On an early
// return the pipe's destructor still joins its thread before the meter goes.
std::expected<AudioCore::Loudness, ExportError> measureFile(const fs::path& file, std::stop_token stop) {
  auto decoder = AudioCore::Decoder::open(file);
  if (!decoder) return std::unexpected(ExportError::audioError(decoder.error()));
  const int channels = std::clamp(decoder->channels, 1, 2);
  AudioCore::Meter meter(channels);
  std::vector<float> samples(static_cast<std::size_t>(block) * static_cast<std::size_t>(channels));
  // The meter works on its own thread while the next blocks are decoded.
  BlockPipe pipe(metering(meter), block, channels);
  for (;;) {
    if (stop.stop_requested()) return std::unexpected(ExportError::cancel());
    auto read = decoder->read(samples.data(), block);
    if (!read) return std::unexpected(ExportError::audioError(read.error()));
    if (*read == 0) break;
    (void)pipe.push(samples.data(), *read);
  }
  (void)pipe.finish();
  return meter.result();
}

// True when the loudest peak, after the gain, stays clear of the ceiling: a peak of -10 dB with a
// gain of 2 lands near -4. The loudness then follows the gain dB for dB and needs no trial pass. A
// peak that is not finite answers false.
bool untouched(const AudioCore::Loudness& mix, double gain, double ceiling) {
  return std::isfinite(mix.truePeak) && mix.truePeak + 20.0 * std::log10(gain) < ceiling - untouchedMargin;
}

// Searches from the given gain and learns from each attempt how much loudness a dB really brings.
// If the attempts run out it returns the last estimate, not an error; the written file is judged
// later anyway.
std::expected<double, ExportError> gainFor(AudioCore::Renderer& renderer, std::int64_t length, double aim,
                                           double ceiling, double gain, std::stop_token stop) {
  std::optional<std::pair<double, double>> before;  // (gain in dB, loudness) of the last attempt
  for (int attempt = 1; attempt <= searchAttempts; ++attempt) {
    auto limited = limitedLoudness(renderer, length, gain, ceiling, stop);
    if (!limited) return std::unexpected(limited.error());
    const double loudness = limited->integrated;
    if (!std::isfinite(loudness) || std::abs(loudness - aim) <= gainTolerance) return gain;
    const double decibels = 20.0 * std::log10(gain);
    double step = aim - loudness;
    // Where the limiter holds the peaks down, a dB of gain brings less than a dB of loudness:
    // the step follows what the last one brought.
    if (before && decibels != before->first) {
      // If 2 dB more gain brought 1 dB of loudness, the slope is 0.5 and a missing 1 dB asks for a
      // step of 2. The lower bound keeps a nearly flat slope from making the step enormous.
      const double slope = (loudness - before->second) / (decibels - before->first);
      step /= std::clamp(slope, minimumSlope, 1.0);
    }
    before = {decibels, loudness};
    // The cap keeps one misleading measurement from throwing the gain far off.
    gain *= amplitude(std::clamp(step, -largestStep, largestStep));
  }
  return gain;
}

// Chooses the first pass in order: gain under the format's ceiling, then a probe of the encoder,
// then a lower ceiling if the probe calls for it. WAV files and exports without a loudness target
// skip the probe.
std::expected<Start, ExportError> started(AudioCore::Renderer& renderer, std::int64_t length,
                                          const AudioCore::Loudness& mix, const ExportTarget& target,
                                          ExportFormat format, const fs::path& partial, std::stop_token stop) {
  double ceiling = firstCeiling(format);
  double gain = 1.0;
  if (target.loudness) {
    // Where the limiter will not act, the limited pass would only confirm the gain it is given.
    gain = amplitude(*target.loudness - mix.integrated);
    if (!untouched(mix, gain, ceiling)) {
      auto found = finishing(renderer, length, mix, target, ceiling, stop);
      if (!found) return std::unexpected(found.error());
      gain = found->gain;
    }
  }
  if (target.loudness && format != ExportFormat::wav) {
    fs::path probe = partial;
    probe += ".probe";
    auto change = encodingLoss(renderer, length, gain, ceiling, format, probe);
    std::error_code ignored;
    // Removed before the result is looked at, so a failed probe leaves no file behind.
    fs::remove(probe, ignored);
    if (!change) return std::unexpected(change.error());
    // The encoder lifted the probe's peaks more than the format's margin allows for: the ceiling
    // takes what it measured, and the gain is found again under it.
    if (std::isfinite(change->peak) && peakLimit - change->peak - overshootStep < ceiling) {
      // If the limit were -1, the encoder's lift 1.5 and the step 0.1, the ceiling would become
      // -2.6. It is only ever lowered here.
      ceiling = peakLimit - change->peak - overshootStep;
      if (!untouched(mix, gain, ceiling)) {
        auto found = gainFor(renderer, length, *target.loudness, ceiling, gain, stop);
        if (!found) return std::unexpected(found.error());
        gain = *found;
      }
    }
    // An encoder that takes 0.3 dB away reports -0.3, and the gain goes up by 0.3 dB to make up
    // for it.
    if (std::isfinite(change->loudness)) gain *= amplitude(-change->loudness);
  }
  return Start{gain, ceiling};
}

// Decides from the finished file's own measurement. Without a loudness target only the peak
// counts; with one, both must hold, and a single verdict can correct both.
Verdict judged(const AudioCore::Loudness& measured, const ExportTarget& target, const Start& pass) {
  const bool over = measured.truePeak > peakLimit;
  // With a limit of -1, a peak of -0.6 and a step of 0.1, the ceiling drops by 0.5, a little more
  // than the excess.
  const double lowering = measured.truePeak - peakLimit + overshootStep;
  Verdict out{false, pass};
  // Written as a negated comparison so that a loudness that is not a number counts as missed.
  if (target.loudness && !(std::abs(measured.integrated - *target.loudness) <= fileTolerance)) {
    if (std::isfinite(measured.integrated)) out.next.gain *= amplitude(*target.loudness - measured.integrated);
    if (over) out.next.ceiling -= lowering;
    return out;
  }
  if (over) {
    out.next.ceiling -= lowering;
    return out;
  }
  out.done = true;
  return out;
}

// Refines the plain correction from judged, which assumes that loudness follows gain exactly. That
// costs further passes through the limiter, so it is left out where there is no loudness to aim
// for.
std::expected<Start, ExportError> nextPass(AudioCore::Renderer& renderer, std::int64_t length,
                                           const ExportTarget& target, const Start& pass,
                                           const AudioCore::Loudness& measured, const Start& next,
                                           std::stop_token stop) {
  if (!target.loudness || !std::isfinite(measured.integrated)) return next;
  // What the encoder (or the WAV's dither) changed of this pass's loudness, then the gain that
  // brings the limited mix under the next ceiling to the target less that change.
  auto limited = limitedLoudness(renderer, length, pass.gain, pass.ceiling, stop);
  if (!limited) return std::unexpected(limited.error());
  if (!std::isfinite(limited->integrated)) return next;
  // If the file reads -16.4 and the limited mix -16.0, the change is -0.4; for a target of -16 the
  // search then aims at -15.6.
  const double change = measured.integrated - limited->integrated;
  auto gain = gainFor(renderer, length, *target.loudness - change, next.ceiling, next.gain, stop);
  if (!gain) return std::unexpected(gain.error());
  return Start{*gain, next.ceiling};
}

// Renders the mix into one file and returns the loudness and peak measured for it. The pass must
// be drained before it is finished, so that a write error is not missed.
std::expected<AudioCore::Loudness, ExportError> writtenPass(AudioCore::Renderer& renderer, std::int64_t length,
                                                            const ExportFile& file, const fs::path& partial,
                                                            const Start& pass, const PassProgress& progress,
                                                            std::stop_token stop) {
  auto opened = FilePass::open(file, partial, length, pass.gain, pass.ceiling);
  if (!opened) return std::unexpected(opened.error());
  FilePass* const passes[] = {opened->get()};
  auto fed = feed(renderer, length, passes, progress, stop);
  // A failed write came before anything that stopped the pass later, so it is the one reported.
  if (auto drained = (*opened)->drain(); !drained) return std::unexpected(drained.error());
  if (!fed) return std::unexpected(fed.error());
  return (*opened)->finish(stop);
}

// measured must belong to the file written with pass, and number says how many passes have been
// written, that one included. Both move on together in each round.
std::expected<ExportReport, ExportError> finished(AudioCore::Renderer& renderer, std::int64_t length,
                                                  const ExportTarget& target, const ExportFile& file,
                                                  const fs::path& partial, Start pass, int number,
                                                  AudioCore::Loudness measured,
                                                  const std::function<void(double)>& progress, std::stop_token stop) {
  for (;;) {
    const Verdict verdict = judged(measured, target, pass);
    if (verdict.done) {
      if (progress) progress(1.0);
      return ExportReport{file.url, file.format, measured, number};
    }
    // Tested after the verdict, so the last allowed pass can still succeed.
    if (number == writingPasses) return std::unexpected(ExportError::missed(measured.integrated, measured.truePeak));
    auto next = nextPass(renderer, length, target, pass, measured, verdict.next, stop);
    if (!next) return std::unexpected(next.error());
    pass = *next;
    ++number;
    const double whole = static_cast<double>(length + limiterFor(pass.gain, pass.ceiling)->latency());
    auto read = writtenPass(
        renderer, length, file, partial, pass,
        [&](std::int64_t processed) {
          // The second pass runs from 0.25 to 0.45 and the third from 0.5 to 0.7. The gaps cover
          // the gain search and the measuring, which report nothing.
          if (progress) progress((number - 1) * 0.25 + static_cast<double>(processed) / whole * 0.2);
        },
        stop);
    if (!read) return std::unexpected(read.error());
    measured = *read;
  }
}

std::expected<ExportReport, ExportError> written(AudioCore::Renderer& renderer, std::int64_t length,
                                                 const AudioCore::Loudness& mix, const ExportTarget& target,
                                                 const ExportFile& file, const fs::path& partial,
                                                 const std::function<void(double)>& progress, std::stop_token stop) {
  auto start = started(renderer, length, mix, target, file.format, partial, stop);
  if (!start) return std::unexpected(start.error());
  // The limiter is made only to ask for its latency, which counts as work in the progress.
  const double whole = static_cast<double>(length + limiterFor(start->gain, start->ceiling)->latency());
  auto measured = writtenPass(
      renderer, length, file, partial, *start,
      [&](std::int64_t processed) {
        // The first pass fills 0 to 0.2; finished goes on from 0.25 or jumps to 1 when the file is
        // right.
        if (progress) progress(static_cast<double>(processed) / whole * 0.2);
      },
      stop);
  if (!measured) return std::unexpected(measured.error());
  return finished(renderer, length, target, file, partial, *start, 1, *measured, progress, stop);
}

}  // namespace StudioAudio::Finishing
