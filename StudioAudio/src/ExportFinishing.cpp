#include "StudioAudio/ExportFinishing.hpp"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <vector>

#include "Handles.hpp"

namespace StudioAudio::Finishing {

namespace fs = std::filesystem;

double amplitude(double decibels) { return std::pow(10.0, decibels / 20.0); }

double firstCeiling(ExportFormat format) { return peakLimit - peakMargin(format); }

namespace {

LimiterHandle makeLimiter(double gain, double ceiling) {
  return LimiterHandle(AudioCore::required(
      cv_limiter_create(2, static_cast<float>(gain), static_cast<float>(amplitude(ceiling)))));
}

std::expected<void, ExportError> failed(cv_status status) {
  auto error = AudioCore::audioError(status);
  if (!error) return {};
  return std::unexpected(ExportError::audioError(*error));
}

}  // namespace

std::expected<void, ExportError> limit(AudioCore::Renderer& renderer, std::int64_t length, cv_limiter* limiter,
                                       const PassProgress& progress, const BlockSink& sink, std::stop_token stop) {
  const std::int64_t latency = cv_limiter_latency(limiter);
  const std::int64_t total = std::max<std::int64_t>(length, 0) + latency;
  std::vector<float> input(block * 2), output(block * 2);
  for (std::int64_t position = 0; position < total;) {
    if (stop.stop_requested()) return std::unexpected(ExportError::cancel());
    const std::int64_t n = std::min(block, total - position);
    const std::int64_t rendered = std::clamp<std::int64_t>(length - position, 0, n);
    if (rendered > 0 && renderer.render(position, rendered, input.data()) != 0)
      return std::unexpected(ExportError::unreadableSource());
    std::fill(input.begin() + rendered * 2, input.begin() + n * 2, 0.0f);
    cv_limiter_process(limiter, input.data(), output.data(), static_cast<std::uint32_t>(n));
    const std::int64_t skip = std::clamp<std::int64_t>(latency - position, 0, n);
    if (n > skip) {
      if (auto done = sink(output.data() + skip * 2, n - skip); !done) return done;
    }
    const std::int64_t before = position;
    position += n;
    if (progress && position / progressInterval > before / progressInterval) progress(position);
  }
  return {};
}

std::expected<Loudness, ExportError> limitedLoudness(AudioCore::Renderer& renderer, std::int64_t length, double gain,
                                                     double ceiling, std::stop_token stop) {
  MeterHandle meter(AudioCore::required(cv_meter_create(2)));
  LimiterHandle limiter = makeLimiter(gain, ceiling);
  auto pass = limit(renderer, length, limiter.get(), {},
                    [&](const float* samples, std::int64_t frames) -> std::expected<void, ExportError> {
                      cv_meter_add(meter.get(), samples, static_cast<std::uint32_t>(frames));
                      return {};
                    },
                    stop);
  if (!pass) return std::unexpected(pass.error());
  return resultOf(meter.get());
}

std::expected<Gain, ExportError> finishing(AudioCore::Renderer& renderer, std::int64_t length, const Loudness& mix,
                                           const ExportTarget& target, double ceiling, std::stop_token stop) {
  if (!target.loudness) return Gain{1.0, std::nullopt};
  const double aim = *target.loudness;
  double gain = amplitude(aim - mix.integrated);
  for (int attempt = 1; attempt <= gainAttempts; ++attempt) {
    auto limited = limitedLoudness(renderer, length, gain, ceiling, stop);
    if (!limited) return std::unexpected(limited.error());
    if (!std::isfinite(limited->integrated) || std::abs(limited->integrated - aim) <= gainTolerance)
      return Gain{gain, *limited};
    gain *= amplitude(aim - limited->integrated);
  }
  return Gain{gain, std::nullopt};
}

std::expected<double, ExportError> encodingLoss(AudioCore::Renderer& renderer, std::int64_t length, double gain,
                                                double ceiling, ExportFormat format, const fs::path& probe) {
  LimiterHandle limiter = makeLimiter(gain, ceiling);
  const std::int64_t latency = cv_limiter_latency(limiter.get());
  const std::int64_t n = std::min(std::max<std::int64_t>(length, 0), probeFrames);
  const std::int64_t start = (length - n) / 2;
  std::vector<float> buffer(static_cast<std::size_t>(n + latency) * 2, 0.0f);
  if (n > 0 && renderer.render(start, n, buffer.data()) != 0) return std::unexpected(ExportError::unreadableSource());
  cv_limiter_process(limiter.get(), buffer.data(), buffer.data(), AudioCore::toU32(n + latency));
  const float* limited = buffer.data() + latency * 2;

  MeterHandle meter(AudioCore::required(cv_meter_create(2)));
  cv_meter_add(meter.get(), limited, AudioCore::toU32(n));

  const WriterKind kind = writerKind(format, length);
  cv_status status = CV_OK;
  cv_writer* raw = cv_writer_open(probe.c_str(), kind.kind, 2, kind.bitRate, &status);
  if (raw == nullptr) return std::unexpected(ExportError::audioError(AudioCore::createError(status)));
  for (std::int64_t done = 0; done < n;) {
    const std::int64_t frames = std::min<std::int64_t>(block, n - done);
    if (auto written = failed(cv_writer_write(raw, limited + done * 2, static_cast<std::uint32_t>(frames)));
        !written) {
      (void)cv_writer_close(raw);
      return std::unexpected(written.error());
    }
    done += frames;
  }
  if (auto closed = failed(cv_writer_close(raw)); !closed) return std::unexpected(closed.error());
  auto encoded = measureFile(probe);
  if (!encoded) return std::unexpected(encoded.error());
  return encoded->integrated - resultOf(meter.get()).integrated;
}

std::expected<Loudness, ExportError> measureFile(const fs::path& file, std::stop_token stop) {
  std::uint32_t channels = 0;
  std::uint64_t frames = 0;
  cv_status status = CV_OK;
  DecoderHandle decoder(cv_decoder_open(file.c_str(), &channels, &frames, &status, 1.0));
  if (!decoder) return std::unexpected(ExportError::audioError(AudioCore::createError(status)));
  channels = std::clamp<std::uint32_t>(channels, 1, 2);
  MeterHandle meter(AudioCore::required(cv_meter_create(channels)));
  std::vector<float> samples(static_cast<std::size_t>(block) * channels);
  for (;;) {
    if (stop.stop_requested()) return std::unexpected(ExportError::cancel());
    const std::int64_t read = cv_decoder_read(decoder.get(), samples.data(), static_cast<std::uint32_t>(block));
    if (read < 0) return std::unexpected(ExportError::audioError(AudioCore::AudioError::format));
    if (read == 0) break;
    cv_meter_add(meter.get(), samples.data(), static_cast<std::uint32_t>(read));
  }
  return resultOf(meter.get());
}

std::expected<ExportReport, ExportError> written(AudioCore::Renderer& renderer, std::int64_t length,
                                                 const Loudness& mix, const ExportTarget& target,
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
    if (std::isfinite(*loss)) gain *= amplitude(-*loss);
  }

  const WriterKind kind = writerKind(file.format, length);
  Loudness measured{};
  for (int pass = 1; pass <= writingPasses; ++pass) {
    LimiterHandle limiter = makeLimiter(gain, ceiling);
    const double whole = static_cast<double>(length + cv_limiter_latency(limiter.get()));
    std::error_code ignored;
    fs::remove(partial, ignored);
    cv_status status = CV_OK;
    cv_writer* raw = cv_writer_open(partial.c_str(), kind.kind, 2, kind.bitRate, &status);
    if (raw == nullptr) return std::unexpected(ExportError::audioError(AudioCore::createError(status)));
    WriterHandle writer(raw);
    auto pass_ = limit(
        renderer, length, limiter.get(),
        [&](std::int64_t processed) { report((pass - 1) * 0.25 + static_cast<double>(processed) / whole * 0.2); },
        [&](const float* samples, std::int64_t frames) {
          return failed(cv_writer_write(writer.get(), samples, static_cast<std::uint32_t>(frames)));
        },
        stop);
    if (!pass_) return std::unexpected(pass_.error());
    if (auto closed = failed(cv_writer_close(writer.release())); !closed) return std::unexpected(closed.error());
    auto read = measureFile(partial, stop);
    if (!read) return std::unexpected(read.error());
    measured = *read;

    const bool over = measured.true_peak > peakLimit;
    const double lowering = measured.true_peak - peakLimit + overshootStep;
    if (!target.loudness) {
      if (!over) {
        report(1.0);
        return ExportReport{file.url, file.format, measured, pass};
      }
      ceiling -= lowering;
      continue;
    }
    const double aim = *target.loudness;
    if (!(std::abs(measured.integrated - aim) <= fileTolerance)) {
      if (std::isfinite(measured.integrated)) gain *= amplitude(aim - measured.integrated);
      if (over) ceiling -= lowering;
      continue;
    }
    if (!over) {
      report(1.0);
      return ExportReport{file.url, file.format, measured, pass};
    }
    ceiling -= lowering;
  }
  return std::unexpected(ExportError::missed(measured.integrated, measured.true_peak));
}

}  // namespace StudioAudio::Finishing
