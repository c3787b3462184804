/*
 * Puts generated mixes through the finishing step of an export and checks loudness, peaks, length
 * and errors. Mix wraps a sound file as an arrangement of one segment, hands out renderers and
 * measures the mix, and that measurement is an input to the Finishing calls. finishing finds the
 * gain, started picks the gain and ceiling to begin with, and written makes passes over the mix
 * until the encoded file meets the target, leaving it at the partial path. Files are judged by the
 * library's own meter and, for a second opinion, by ffmpeg.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "AudioCore/Renderer.hpp"
#include "AudioCore/Sources.hpp"
#include "StudioAudio/export/ExportFinishing.hpp"
#include "../StudioTestSupport.hpp"
#include "AudioCore/Meter.hpp"

using namespace StudioAudio;
using namespace StudioTest;

namespace {

// One stereo source played once from timeline frame 0.
struct Mix {
  std::shared_ptr<AudioCore::Sources> sources = std::make_shared<AudioCore::Sources>();
  AudioCore::Arrangement arrangement;
  std::int64_t length = 0;

  Mix(const fs::path& caf, std::int64_t frames) : length(frames) {
    // EXPECT is used because gtest's fatal ASSERT macros cannot be used in a constructor.
    EXPECT_TRUE(sources->open(0, caf).has_value());
    cv_segment segment{};
    segment.source = 0;
    segment.length = frames;
    segment.gain = 1.0f;
    arrangement.segments.push_back(segment);
    arrangement.length = frames;
  }
  std::unique_ptr<AudioCore::Renderer> renderer() const {
    return std::make_unique<AudioCore::Renderer>(sources, arrangement);
  }
  // Reads blocks of 4096 frames, which fill the 8192 interleaved stereo samples of the buffer. The
  // last block may be shorter: 144000 frames make 35 full blocks and one of 640. This is the mix
  // before any finishing gain or limiting, which is what the gain for a target is worked out from.
  AudioCore::Loudness loudness() const {
    auto r = renderer();
    AudioCore::Meter meter(2);
    std::vector<float> buffer(8192);
    for (std::int64_t at = 0; at < length; at += 4096) {
      const std::int64_t n = std::min<std::int64_t>(4096, length - at);
      r->render(at, n, buffer.data());
      meter.add(buffer.data(), n);
    }
    return meter.result();
  }
};

// A talking-like signal: a tone that comes and goes, with a quieter second partial.
std::vector<float> speechLike(std::int64_t frames, double amplitude) {
  std::vector<float> out(static_cast<std::size_t>(frames) * 2);
  for (std::int64_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / 48000.0;
    // The envelope swings between 0.1 and 1.0 and the weights of the two partials add up to 1, so
    // the peak never passes amplitude.
    const double envelope = 0.55 + 0.45 * std::sin(2 * M_PI * 1.3 * t);
    const double v = amplitude * envelope * (0.8 * std::sin(2 * M_PI * 220 * t) + 0.2 * std::sin(2 * M_PI * 1870 * t));
    out[2 * i] = static_cast<float>(v);
    out[2 * i + 1] = static_cast<float>(v * 0.9);
  }
  return out;
}

TEST(ExportFinishing, WritesEachFormatAtTheTargetUnderThePeakLimit) {
  TempDir dir;
  const std::int64_t frames = 48000 * 3;
  ASSERT_TRUE(makeTake(dir.path / "mix.caf", speechLike(frames, 0.3), 2));
  Mix mix(dir.path / "mix.caf", frames);
  const AudioCore::Loudness measured = mix.loudness();
  for (ExportFormat format : {ExportFormat::wav, ExportFormat::m4a, ExportFormat::mp3}) {
    SCOPED_TRACE(std::string(fileExtension(format)));
    // The name ends in .partial, so the format has to come from ExportFile and not from the
    // extension.
    const fs::path partial = dir.path / ("out." + std::string(fileExtension(format)) + ".partial");
    auto renderer = mix.renderer();
    std::vector<double> fractions;
    auto report =
        Finishing::written(*renderer, frames, measured, ExportTarget{-16.0}, ExportFile{dir.path / "final", format},
                           partial, [&](double f) { fractions.push_back(f); }, {});
    ASSERT_TRUE(report.has_value()) << report.error().description();
    // The report names the final path while the audio still lies at the partial one: written does
    // not move the file.
    EXPECT_EQ(report->file, dir.path / "final");
    EXPECT_NEAR(report->loudness.integrated, -16.0, 0.2);
    EXPECT_LE(report->loudness.truePeak, Finishing::peakLimit);
    // A short file reports only its end.
    EXPECT_EQ(fractions, std::vector<double>{1.0});
    // A probe file beside the partial is scratch and must be gone once written returns.
    EXPECT_FALSE(fs::exists(partial.string() + ".probe"));
    const Measured outside = ffmpegLoudness(partial);
    EXPECT_NEAR(outside.integrated, -16.0, 0.5);
    EXPECT_LE(outside.truePeak, -1.0);
  }
}

TEST(ExportFinishing, WithoutTargetAQuietMixIsWrittenOnceAtUnityGainAndExactLength) {
  TempDir dir;
  // 49234 frames is not a whole number of seconds or of 4096-frame blocks, so rounding the length
  // would show.
  const std::int64_t frames = 48000 + 1234;
  ASSERT_TRUE(makeTake(dir.path / "mix.caf", tone(frames, 440, 0.25), 2));
  Mix mix(dir.path / "mix.caf", frames);
  auto renderer = mix.renderer();
  // A tone of 0.25 peaks near -12 dB, far below the ceiling of -1.2. With no target either,
  // nothing asks for a change, so the gain is exactly 1 and there is no limited result.
  auto gain = Finishing::finishing(*renderer, frames, mix.loudness(), ExportTarget{}, -1.2, {});
  ASSERT_TRUE(gain.has_value());
  EXPECT_EQ(gain->gain, 1.0);
  EXPECT_FALSE(gain->limited.has_value());
  const fs::path partial = dir.path / ".out.wav.partial";
  auto report = Finishing::written(*renderer, frames, mix.loudness(), ExportTarget{},
                                   ExportFile{dir.path / "out.wav", ExportFormat::wav}, partial, {}, {});
  ASSERT_TRUE(report.has_value()) << report.error().description();
  EXPECT_EQ(report->passes, 1);
  // The limiter's latency is dropped: exactly the mix's frames, the first being the mix's first.
  EXPECT_EQ(report->loudness.frames, frames);
  EXPECT_NEAR(report->loudness.integrated, mix.loudness().integrated, 0.05);
  // ffprobe prints codec_name before duration_ts whatever the order in the request, and for a WAV
  // the duration is counted in sample frames.
  EXPECT_EQ(run("ffprobe -v quiet -show_entries stream=duration_ts,codec_name -of csv=p=0 " + quoted(partial)),
            "pcm_s24le," + std::to_string(frames) + "\n");
}

TEST(ExportFinishing, PassesThatCannotReachTheTargetEndWithTheLastMeasurement) {
  TempDir dir;
  const std::int64_t frames = 48000 * 3;
  std::vector<float> clicks(static_cast<std::size_t>(frames) * 2, 0.0f);
  // Six clicks of one frame, half a second apart, have a high peak and hardly any loudness.
  // Raising them towards -5 drives them into the limiter, where more gain adds next to nothing.
  for (std::int64_t i = 0; i < frames; i += 24000) clicks[2 * i] = clicks[2 * i + 1] = 0.5f;
  ASSERT_TRUE(makeTake(dir.path / "clicks.caf", clicks, 2));
  Mix mix(dir.path / "clicks.caf", frames);
  auto renderer = mix.renderer();
  const fs::path partial = dir.path / ".c.wav.partial";
  auto report = Finishing::written(*renderer, frames, mix.loudness(), ExportTarget{-5.0},
                                   ExportFile{dir.path / "c.wav", ExportFormat::wav}, partial, {}, {});
  ASSERT_FALSE(report.has_value());
  EXPECT_EQ(report.error().kind, ExportError::Kind::targetMissed);
  // A missed target leaves the last pass at the partial path, and the error has to carry exactly
  // the figures of that file.
  const AudioCore::Loudness last = *Finishing::measureFile(partial);
  EXPECT_EQ(report.error().integrated, last.integrated);
  EXPECT_EQ(report.error().truePeak, last.truePeak);
}

// Speech with bright plucks (a sawtooth dying away). At 0.4 their attacks stay just under the
// ceiling and the AAC encoder lifts them by about 1 dB, where lowering the ceiling does not reach
// them until it falls beneath them; at 0.8 the limiter holds them down by several dB, so a dB of
// gain brings a fraction of a dB of loudness. Both once missed the target after four passes.
TEST(ExportFinishing, EncoderOvershootsAndDeepLimitingStillMeetTheTarget) {
  TempDir dir;
  const std::int64_t frames = 48000 * 6, note = 36000;
  for (double level : {0.4, 0.8}) {
    SCOPED_TRACE(level);
    std::vector<float> samples = speechLike(frames, 0.1);
    for (std::int64_t i = 0; i < frames; ++i) {
      // The remainder restarts the pluck every 36000 frames, or 0.75 s, which makes 8 plucks in 6
      // s. The decay brings it down to about 0.37 of its start after 0.08 s. Even at level 0.8,
      // together with the 0.1 of speech, the sum stays within 0.9, so the source itself never
      // passes full scale.
      const double t = static_cast<double>(i % note) / 48000.0;
      const double pluck = level * std::exp(-t / 0.08) * (2 * std::fmod(t * 220.0, 1.0) - 1);
      samples[2 * i] += static_cast<float>(pluck);
      samples[2 * i + 1] += static_cast<float>(pluck);
    }
    const fs::path caf = dir.path / ("mix-" + std::to_string(level) + ".caf");
    ASSERT_TRUE(makeTake(caf, samples, 2));
    Mix mix(caf, frames);
    // Measured once for each level, since the loudness of the mix does not depend on the output
    // format.
    const AudioCore::Loudness measured = mix.loudness();
    for (ExportFormat format : {ExportFormat::wav, ExportFormat::m4a, ExportFormat::mp3}) {
      SCOPED_TRACE(std::string(fileExtension(format)));
      const fs::path partial = dir.path / ("out." + std::string(fileExtension(format)) + ".partial");
      auto renderer = mix.renderer();
      auto report = Finishing::written(*renderer, frames, measured, ExportTarget{-16.0},
                                       ExportFile{dir.path / "final", format}, partial, {}, {});
      ASSERT_TRUE(report.has_value()) << report.error().description();
      EXPECT_NEAR(report->loudness.integrated, -16.0, Finishing::fileTolerance);
      EXPECT_LE(report->loudness.truePeak, Finishing::peakLimit);
      EXPECT_LE(ffmpegLoudness(partial).truePeak, -1.0);
    }
  }
}

TEST(ExportFinishing, StoppingOrAFailedReadEndsEveryOperation) {
  TempDir dir;
  const std::int64_t frames = 48000 * 2;
  ASSERT_TRUE(makeTake(dir.path / "mix.caf", tone(frames, 300, 0.2), 2));
  Mix mix(dir.path / "mix.caf", frames);
  // This has to be taken while the file is still whole, because the calls after the truncation
  // need a valid measurement to begin with.
  const AudioCore::Loudness measured = mix.loudness();
  std::stop_source stopped;
  // The stop is requested before any work begins, so the outcome does not depend on timing.
  stopped.request_stop();
  auto renderer = mix.renderer();
  auto cancelled = Finishing::written(*renderer, frames, measured, ExportTarget{-16.0},
                                      ExportFile{dir.path / "x.mp3", ExportFormat::mp3}, dir.path / ".x.mp3.partial",
                                      {}, stopped.get_token());
  ASSERT_FALSE(cancelled.has_value());
  EXPECT_EQ(cancelled.error().kind, ExportError::Kind::cancelled);
  EXPECT_FALSE(Finishing::measureFile(dir.path / "mix.caf", stopped.get_token()).has_value());

  // The take loses its samples after it was opened: every read fails.
  fs::resize_file(dir.path / "mix.caf", 100);
  // The copy shares the sources that are already open, so the failure has to come from reading. A
  // Mix built anew from the shortened file could fail on opening instead.
  Mix broken = mix;
  auto failing = broken.renderer();
  auto gain = Finishing::finishing(*failing, frames, measured, ExportTarget{-16.0}, -1.2, {});
  ASSERT_FALSE(gain.has_value());
  EXPECT_EQ(gain.error().kind, ExportError::Kind::unreadable);
  // The probe encoding reads the same mix, so it has to pass the read error on rather than answer
  // with a loss taken from part of the audio.
  auto loss = Finishing::encodingLoss(*failing, frames, 1.0, -1.2, ExportFormat::m4a, dir.path / "p.probe");
  ASSERT_FALSE(loss.has_value());
  EXPECT_EQ(loss.error().kind, ExportError::Kind::unreadable);
}

// The limited pass is left out only where it could not change the gain; a WAV's figures come
// from its samples as written, and are what decoding the file gives.
TEST(ExportFinishing, ShortcutsGiveTheFiguresOfTheLongWay) {
  TempDir dir;
  const std::int64_t frames = 48000 * 3;
  struct Case {
    const char* name;
    std::vector<float> samples;
    bool limited;
  };
  std::vector<float> clicks = speechLike(frames, 0.05);
  // A click of 0.6 lies near -4.4 dB, so more than about 3.2 dB of gain takes it over a ceiling of
  // -1.2. The quiet speech around it needs far more than that to reach -16, which brings the
  // limiter into play.
  for (std::int64_t i = 0; i < frames; i += 12000) clicks[2 * i] = clicks[2 * i + 1] = 0.6f;
  const std::vector<Case> cases = {{"quiet", speechLike(frames, 0.2), false}, {"clicks", clicks, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path caf = dir.path / (std::string(c.name) + ".caf");
    ASSERT_TRUE(makeTake(caf, c.samples, 2));
    Mix mix(caf, frames);
    const AudioCore::Loudness measured = mix.loudness();
    const ExportTarget target{-16.0};
    for (ExportFormat format : {ExportFormat::wav, ExportFormat::m4a, ExportFormat::mp3}) {
      SCOPED_TRACE(std::string(fileExtension(format)));
      const double ceiling = Finishing::firstCeiling(format);
      // The gain that would reach the target if no limiting took place. A mix measured at -22, for
      // example, is 6 dB short and needs a factor of about 2.
      const double straight = Finishing::amplitude(-16.0 - measured.integrated);
      // untouched answers whether the peaks stay under the ceiling at that gain. If they do, the
      // limiter has nothing to hold down and the straight gain already stands.
      EXPECT_EQ(Finishing::untouched(measured, straight, ceiling), !c.limited);
      auto renderer = mix.renderer();
      auto searched = Finishing::finishing(*renderer, frames, measured, target, ceiling, {});
      ASSERT_TRUE(searched.has_value());
      const fs::path partial = dir.path / (std::string(c.name) + "." + std::string(fileExtension(format)));
      auto start = Finishing::started(*renderer, frames, measured, target, format, partial, {});
      ASSERT_TRUE(start.has_value());
      // Equality is asked of WAV alone. A lossy format may begin with a ceiling below the first
      // one, as the next check allows, and that can change the gain.
      if (format == ExportFormat::wav) { EXPECT_EQ(start->gain, searched->gain); }
      EXPECT_LE(start->ceiling, ceiling);
      // The final and the partial path may be the same here, because written only puts the final
      // one in its report.
      auto report =
          Finishing::written(*renderer, frames, measured, target, ExportFile{partial, format}, partial, {}, {});
      ASSERT_TRUE(report.has_value()) << report.error().description();
      if (format == ExportFormat::wav) { EXPECT_EQ(report->loudness, *Finishing::measureFile(partial)); }
    }
  }
}

TEST(ExportFinishing, WriterKindsFollowTheFormatAndTheWavSizeLimit) {
  using Kind = AudioCore::FileWriter::Kind;
  // wavFrames itself still fits a plain WAV. One frame more calls for RF64, since the size fields
  // of a RIFF file have 32 bits.
  EXPECT_EQ(writerKind(ExportFormat::wav, wavFrames), Kind::Wav());
  EXPECT_EQ(writerKind(ExportFormat::wav, wavFrames + 1), Kind::Rf64());
  EXPECT_EQ(writerKind(ExportFormat::m4a, 10), Kind::M4a(192000));
  EXPECT_EQ(writerKind(ExportFormat::mp3, 10), Kind::Mp3(128000));
  // Lossy encoding can raise peaks, so those formats begin with more room: 0.45 dB below WAV for
  // m4a and 0.85 dB for mp3. The -1.2 written out in the tests above equals the WAV value, so the
  // two have to change together.
  EXPECT_DOUBLE_EQ(Finishing::firstCeiling(ExportFormat::wav), -1.2);
  EXPECT_DOUBLE_EQ(Finishing::firstCeiling(ExportFormat::m4a), -1.65);
  EXPECT_DOUBLE_EQ(Finishing::firstCeiling(ExportFormat::mp3), -2.05);
}

}  // namespace
