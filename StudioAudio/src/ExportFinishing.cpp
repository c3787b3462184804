/*
 * Renders a mix through a limiter and writes an export file that must meet a peak limit and, if
 * asked, a loudness aim. written() drives the rest: finishing() searches for a gain without
 * writing a file, encodingLoss() corrects it for a lossy codec, then each writing pass encodes the
 * file, decodes it again to measure it and adjusts gain or ceiling for the next. limit() is the
 * shared render loop, and its sinks feed a BlockPipe that is finished before the meter's result or
 * the closed file is used. Gains are linear factors; ceilings are in decibels.
 */
#include "StudioAudio/ExportFinishing.hpp"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <vector>

#include "AudioCore/Decoder.hpp"
#include "AudioCore/FileWriter.hpp"
#include "AudioCore/Meter.hpp"
#include "BlockPipe.hpp"

namespace StudioAudio::Finishing {

namespace fs = std::filesystem;

// 20 dB gives 10, 0 dB gives 1 and -6 dB about 0.501, so multiplying a gain by this result adds
// decibels to it.
double amplitude(double decibels) { return std::pow(10.0, decibels / 20.0); }

// The margin leaves room for peaks that grow in encoding; written() lowers the ceiling further if
// the file still peaks too high.
double firstCeiling(ExportFormat format) { return peakLimit - peakMargin(format); }

namespace {

// The gain is already linear and only the ceiling is converted from decibels; swapping the two
// would still compile.
std::unique_ptr<AudioCore::Limiter> makeLimiter(double gain, double ceiling) {
  return std::make_unique<AudioCore::Limiter>(2, static_cast<float>(gain), static_cast<float>(amplitude(ceiling)));
}

std::expected<void, ExportError> failed(const std::expected<void, AudioCore::AudioError>& result) {
  if (result) return {};
  return std::unexpected(ExportError::audioError(result.error()));
}

}  // namespace

// Feeds length frames and then latency frames of silence, and drops the first latency frames of
// output, so the sink gets exactly length frames in line with the mix. With length 1500, latency
// 240 and a block of 1000, the first round hands on 760 frames and the second 740.
std::expected<void, ExportError> limit(AudioCore::Renderer& renderer, std::int64_t length, AudioCore::Limiter& limiter,
                                       const PassProgress& progress, const BlockSink& sink, std::stop_token stop) {
  const std::int64_t latency = limiter.latency();
  const std::int64_t total = std::max<std::int64_t>(length, 0) + latency;
  std::vector<float> input(block * 2), output(block * 2);
  for (std::int64_t position = 0; position < total;) {
    if (stop.stop_requested()) return std::unexpected(ExportError::cancel());
    const std::int64_t n = std::min(block, total - position);
    const std::int64_t rendered = std::clamp<std::int64_t>(length - position, 0, n);
    if (rendered > 0 && renderer.render(position, rendered, input.data()) != 0)
      return std::unexpected(ExportError::unreadableSource());
    // The buffer still holds the previous block, so whatever lies past the end of the mix must be
    // zeroed; this silence pushes out the limiter's delayed tail.
    std::fill(input.begin() + rendered * 2, input.begin() + n * 2, 0.0f);
    limiter.process(input.data(), output.data(), n);
    const std::int64_t skip = std::clamp<std::int64_t>(latency - position, 0, n);
    if (n > skip) {
      if (auto done = sink(output.data() + skip * 2, n - skip); !done) return done;
    }
    const std::int64_t before = position;
    position += n;
    // Reports only when a multiple of progressInterval is crossed. The position counts the latency
    // too, which is why written() divides by length plus latency.
    if (progress && position / progressInterval > before / progressInterval) progress(position);
  }
  return {};
}

std::expected<AudioCore::Loudness, ExportError> limitedLoudness(AudioCore::Renderer& renderer, std::int64_t length,
                                                                double gain, double ceiling, std::stop_token stop) {
  AudioCore::Meter meter(2);
  auto limiter = makeLimiter(gain, ceiling);
  // The meter works on its own thread while the next blocks are rendered and limited.
  BlockPipe pipe(metering(meter), block);
  auto pass = limit(
      renderer, length, *limiter, {},
      [&](const float* samples, std::int64_t frames) { return pipe.push(samples, frames); }, stop);
  (void)pipe.finish();
  // The pipe has been finished by now even when the pass failed: the meter is fed on another
  // thread, and a result taken earlier could miss the last blocks.
  if (!pass) return std::unexpected(pass.error());
  return meter.result();
}

// Without a loudness target the mix keeps its level, a gain of 1. Otherwise the gain is corrected
// after each full limited pass, at most gainAttempts times.
std::expected<Gain, ExportError> finishing(AudioCore::Renderer& renderer, std::int64_t length,
                                           const AudioCore::Loudness& mix, const ExportTarget& target, double ceiling,
                                           std::stop_token stop) {
  if (!target.loudness) return Gain{1.0, std::nullopt};
  const double aim = *target.loudness;
  // A mix at -23 with an aim of -16 starts 7 dB up, a factor of about 2.24.
  double gain = amplitude(aim - mix.integrated);
  for (int attempt = 1; attempt <= gainAttempts; ++attempt) {
    auto limited = limitedLoudness(renderer, length, gain, ceiling, stop);
    if (!limited) return std::unexpected(limited.error());
    // A reading that is not finite, as silence can give, offers nothing to correct by, so the
    // search ends with the present gain.
    if (!std::isfinite(limited->integrated) || std::abs(limited->integrated - aim) <= gainTolerance)
      return Gain{gain, *limited};
    // The limiter takes some loudness away, so the shortfall is added: a reading of -16.5 for an
    // aim of -16 multiplies the gain by about 1.06.
    gain *= amplitude(aim - limited->integrated);
  }
  // The last correction was never measured, so no loudness is given with it.
  return Gain{gain, std::nullopt};
}

// Limits an excerpt, encodes it to the probe file and returns the encoded loudness minus the
// limited one, negative when the codec made it quieter. The caller removes the probe, also after
// an error.
std::expected<double, ExportError> encodingLoss(AudioCore::Renderer& renderer, std::int64_t length, double gain,
                                                double ceiling, ExportFormat format, const fs::path& probe) {
  auto limiter = makeLimiter(gain, ceiling);
  const std::int64_t latency = limiter->latency();
  const std::int64_t n = std::min(std::max<std::int64_t>(length, 0), probeFrames);
  // The excerpt comes from the middle: 200 frames of 1000 start at 400. A mix shorter than
  // probeFrames is used whole.
  const std::int64_t start = (length - n) / 2;
  std::vector<float> buffer(static_cast<std::size_t>(n + latency) * 2, 0.0f);
  if (n > 0 && renderer.render(start, n, buffer.data()) != 0) return std::unexpected(ExportError::unreadableSource());
  // Works in place; the zeros after the excerpt flush the limiter, whose useful output then begins
  // latency frames into the buffer.
  limiter->process(buffer.data(), buffer.data(), n + latency);
  const float* limited = buffer.data() + latency * 2;

  AudioCore::Meter meter(2);
  meter.add(limited, n);

  auto writer = AudioCore::FileWriter::open(probe, writerKind(format, length), 2);
  if (!writer) return std::unexpected(ExportError::audioError(writer.error()));
  for (std::int64_t done = 0; done < n;) {
    const std::int64_t frames = std::min<std::int64_t>(block, n - done);
    if (auto written = failed(writer->write(limited + done * 2, frames)); !written)
      return std::unexpected(written.error());
    done += frames;
  }
  // The file has to be closed before it is decoded, or its end may not be written yet.
  if (auto closed = failed(writer->close()); !closed) return std::unexpected(closed.error());
  auto encoded = measureFile(probe);
  if (!encoded) return std::unexpected(encoded.error());
  return encoded->integrated - meter.result().integrated;
}

// Measures what a listener would decode rather than what was sent to the encoder; a read of zero
// frames marks the end.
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

// Writes to partial and measures it there; file.url is only named in the report, and moving the
// file is left to the caller. A pass that misses the target is written again from the start with
// new settings.
std::expected<ExportReport, ExportError> written(AudioCore::Renderer& renderer, std::int64_t length,
                                                 const AudioCore::Loudness& mix, const ExportTarget& target,
                                                 const ExportFile& file, const fs::path& partial,
                                                 const std::function<void(double)>& progress, std::stop_token stop) {
  auto report = [&](double fraction) {
    if (progress) progress(fraction);
  };
  double ceiling = firstCeiling(file.format);
  auto found = finishing(renderer, length, mix, target, ceiling, stop);
  if (!found) return std::unexpected(found.error());
  double gain = found->gain;

  if (target.loudness && file.format != ExportFormat::wav) {
    fs::path probe = partial;
    probe += ".probe";
    auto loss = encodingLoss(renderer, length, gain, ceiling, file.format, probe);
    std::error_code ignored;
    fs::remove(probe, ignored);
    if (!loss) return std::unexpected(loss.error());
    // A loss of -0.3 raises the gain by 0.3 dB; a loss that is not finite leaves it alone.
    if (std::isfinite(*loss)) gain *= amplitude(-*loss);
  }

  const AudioCore::FileWriter::Kind kind = writerKind(file.format, length);
  AudioCore::Loudness measured{};
  for (int pass = 1; pass <= writingPasses; ++pass) {
    auto limiter = makeLimiter(gain, ceiling);
    const double whole = static_cast<double>(length + limiter->latency());
    std::error_code ignored;
    fs::remove(partial, ignored);
    auto opened = AudioCore::FileWriter::open(partial, kind, 2);
    if (!opened) return std::unexpected(ExportError::audioError(opened.error()));
    auto& writer = *opened;
    // The encoder works on its own thread while the next blocks are rendered and limited.
    BlockPipe pipe([&](const float* samples, std::int64_t frames) { return failed(writer.write(samples, frames)); },
                   block);
    auto pass_ = limit(
        renderer, length, *limiter,
        [&](std::int64_t processed) { report((pass - 1) * 0.25 + static_cast<double>(processed) / whole * 0.2); },
        [&](const float* samples, std::int64_t frames) { return pipe.push(samples, frames); }, stop);
    // A failed write came before anything that stopped the pass later, so it is the one reported.
    if (auto drained = pipe.finish(); !drained) return std::unexpected(drained.error());
    if (!pass_) return std::unexpected(pass_.error());
    if (auto closed = failed(writer.close()); !closed) return std::unexpected(closed.error());
    auto read = measureFile(partial, stop);
    if (!read) return std::unexpected(read.error());
    measured = *read;

    const bool over = measured.truePeak > peakLimit;
    // A peak 0.3 dB over the limit lowers the ceiling by 0.3 plus overshootStep, so the next pass
    // aims a little below the limit.
    const double lowering = measured.truePeak - peakLimit + overshootStep;
    if (!target.loudness) {
      if (!over) {
        report(1.0);
        return ExportReport{file.url, file.format, measured, pass};
      }
      ceiling -= lowering;
      continue;
    }
    const double aim = *target.loudness;
    // Written as a negated comparison so that a NaN reading counts as a miss too.
    if (!(std::abs(measured.integrated - aim) <= fileTolerance)) {
      if (std::isfinite(measured.integrated)) gain *= amplitude(aim - measured.integrated);
      if (over) ceiling -= lowering;
      continue;
    }
    if (!over) {
      report(1.0);
      return ExportReport{file.url, file.format, measured, pass};
    }
    // The loudness was within tolerance and only the peak was over, so the gain stays.
    ceiling -= lowering;
  }
  return std::unexpected(ExportError::missed(measured.integrated, measured.truePeak));
}

}  // namespace StudioAudio::Finishing
