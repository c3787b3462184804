/*
 * Writes mono AAC copies of package takes with TranscriptAudio::write and checks format, progress
 * and what remains after a failure. Package builds a temporary episode package; its source method
 * stores samples as a take and returns the matching Source, whose recorded length and file the
 * tests then alter to steer write into its edge cases.
 */
#include <gtest/gtest.h>

#include "StudioAudio/export/ExportFinishing.hpp"
#include "StudioAudio/export/TranscriptAudio.hpp"
#include "../StudioTestSupport.hpp"

using namespace StudioAudio;
using namespace StudioTest;
using VezuveVor::EpisodePackage;
using VezuveVor::Source;

namespace {

struct Package {
  // Has to stay declared before package, whose path is built from it.
  TempDir dir;
  EpisodePackage package{dir.path / "e.corvane"};
  Package() { fs::create_directories(package.media()); }
  Source source(const std::string& name, const std::vector<float>& samples, int channels, std::int64_t frames) {
    EXPECT_TRUE(makeTake(package.media() / (name + ".caf"), samples, static_cast<std::uint16_t>(channels)));
    return Source{VezuveVor::EntityID::make('s'),
                  Source::Kind::imported,
                  "media/" + name + ".caf",
                  channels,
                  frames,
                  name,
                  std::nullopt};
  }
};

TEST(TranscriptAudio, CopiesAsMonoAacWithProgressEveryHalfMillionFrames) {
  Package p;
  const std::int64_t frames = 1048576;
  struct Case {
    std::int64_t claimed;  // the source's recorded length
    std::vector<double> reports;
  };
  const Source stereo = p.source("stereo", tone(frames, 500, 0.3, 2), 2, frames);
  // Progress comes after each 524288 frames of the real file, divided by the claimed length and
  // capped at 1.0. For 1048576 real frames, claiming four times the length gives 524288 / 4194304
  // = 0.125 first; claiming half makes the second report 2.0, which is cut to 1.0.
  const Case cases[] = {{frames, {0.5, 1.0}}, {frames * 4, {0.125, 0.25}}, {frames / 2, {1.0, 1.0}}};
  for (const auto& c : cases) {
    Source source = stereo;
    source.frames = c.claimed;
    const fs::path out = p.dir.path / "copy.m4a";
    std::ofstream(out) << "an older copy";
    std::vector<double> reports;
    ASSERT_TRUE(TranscriptAudio::write(source, p.package, out, [&](double f) { reports.push_back(f); }));
    EXPECT_EQ(reports, c.reports);
    EXPECT_EQ(run("ffprobe -v quiet -show_entries stream=codec_name,channels,sample_rate -of csv=p=0 " + quoted(out)),
              "aac,48000,1\n");
  }
}

TEST(TranscriptAudio, OppositeChannelsCancelAndFailuresLeaveNothing) {
  Package p;
  std::vector<float> opposite = tone(48000, 400, 0.5, 2);
  // The second channel becomes the negative of the first, so mixing to mono leaves silence, which
  // has no finite loudness.
  for (std::size_t i = 1; i < opposite.size(); i += 2) opposite[i] = -opposite[i];
  const Source source = p.source("opposite", opposite, 2, 48000);
  const fs::path out = p.dir.path / "copy.m4a";
  std::vector<double> reports;
  ASSERT_TRUE(TranscriptAudio::write(source, p.package, out, [&](double f) { reports.push_back(f); }));
  // 48000 frames end before the first report, due at 524288.
  EXPECT_TRUE(reports.empty());
  EXPECT_FALSE(std::isfinite(Finishing::measureFile(out)->integrated));

  Source missing = source;
  missing.file = "media/none.caf";
  EXPECT_EQ(TranscriptAudio::write(missing, p.package, out).error(), AudioCore::AudioError::io);
  // The copy from the successful write was still there, so a failed write also removes an earlier
  // file at the destination.
  EXPECT_FALSE(fs::exists(out));
  std::ofstream(p.package.media() / "junk.caf") << "junk, not a take";
  missing.file = "media/junk.caf";
  EXPECT_EQ(TranscriptAudio::write(missing, p.package, out).error(), AudioCore::AudioError::format);
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace
