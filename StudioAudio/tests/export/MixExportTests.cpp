/*
 * Exports synthetic mixes with exportMix and checks the resulting files with outside readers. The
 * usual path is voiceLike or a click track into makeTake, which puts a CAF file in a temporary
 * folder, then mixOf, which wraps that file as a renderable mix, then exportMix with the list from
 * allFormats. The names helper compares whole folder listings, so a leftover partial file fails a
 * test just as a missing export does. ffmpeg, ffprobe and /usr/bin/python3 with mutagen must be
 * installed, since codec, loudness and tags are read back through them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "AudioCore/Sources.hpp"
#include "AudioCore/Meter.hpp"
#include "StudioAudio/export/ExportFinishing.hpp"
#include "StudioAudio/export/MixExport.hpp"
#include "../StudioTestSupport.hpp"

using namespace StudioAudio;
using namespace StudioTest;

namespace {

// A talking-like stereo signal: a tone that comes and goes, with a quieter upper partial.
std::vector<float> voiceLike(std::int64_t frames, double amplitude) {
  std::vector<float> out(static_cast<std::size_t>(frames) * 2);
  for (std::int64_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / 48000.0;
    // The swell factor runs from 0.1 to 1.0 and the two partials add up to at most 1.0, so no
    // sample exceeds amplitude. At amplitude 0.2 the first channel stays within 0.2 and the second
    // within 0.16.
    const double v = amplitude * (0.55 + 0.45 * std::sin(2 * M_PI * 1.3 * t)) *
                     (0.8 * std::sin(2 * M_PI * 210 * t) + 0.2 * std::sin(2 * M_PI * 2300 * t));
    out[2 * i] = static_cast<float>(v);
    out[2 * i + 1] = static_cast<float>(v * 0.8);
  }
  return out;
}

// One take file played from frame 0; every renderer has its own source set.
MixSource mixOf(const fs::path& caf, std::int64_t frames) {
  // The lambda copies the path and length, so the MixSource can outlive mixOf's arguments. Each
  // call opens the file anew, so two renderers share no read state.
  return MixSource{frames, [caf, frames] {
                     auto sources = std::make_shared<AudioCore::Sources>();
                     EXPECT_TRUE(sources->open(0, caf).has_value());
                     AudioCore::Arrangement arrangement;
                     cv_segment segment{};
                     // Segment and arrangement get the same length, so frames sets how much is
                     // played whatever the file holds; 0 makes the empty mix used further down.
                     segment.length = frames;
                     segment.gain = 1.0f;
                     arrangement.segments.push_back(segment);
                     arrangement.length = frames;
                     return std::make_unique<AudioCore::Renderer>(sources, arrangement);
                   }};
}

std::vector<ExportFile> allFormats(const fs::path& folder) {
  // The order matters: tests match reports and codec names to these entries by index.
  return {{folder / "Show.wav", ExportFormat::wav},
          {folder / "Show.m4a", ExportFormat::m4a},
          {folder / "Show.mp3", ExportFormat::mp3}};
}

std::vector<std::string> names(const fs::path& folder) {
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(folder)) out.push_back(entry.path().filename().string());
  // Directory order is unspecified, so sorting is what lets callers compare against a fixed list.
  // Names starting with a dot are listed too, which exposes a leftover such as .Show.mp3.partial.
  std::ranges::sort(out);
  return out;
}

// Collects progress reports under a lock, so the callback may come from several threads. It holds
// a pointer to this object, which therefore has to outlive the export; the tests read seen without
// the lock, once exportMix has returned.
struct ProgressLog {
  std::mutex lock;
  std::vector<ExportProgress> seen;
  ExportProgressHandler handler() {
    return [this](const ExportProgress& p) {
      std::lock_guard held(lock);
      seen.push_back(p);
    };
  }
};

TEST(MixExport, WritesEveryFormatAtTheTargetWithTheTagOnTheMp3) {
  TempDir dir;
  const std::int64_t frames = 48000 * 3;
  ASSERT_TRUE(makeTake(dir.path / "mix.caf", voiceLike(frames, 0.2), 2));
  const fs::path out = dir.path / "Exports";
  fs::create_directories(out);
  std::ofstream(out / "Show.wav") << "an earlier export";
  // A real PNG cover, made by ffmpeg.
  run("ffmpeg -nostdin -v error -y -f lavfi -i color=c=0x334455:s=16x16 -frames:v 1 " + quoted(dir.path / "cover.png"));
  std::ifstream coverFile(dir.path / "cover.png", std::ios::binary);
  const std::vector<std::uint8_t> cover((std::istreambuf_iterator<char>(coverFile)), std::istreambuf_iterator<char>());
  ASSERT_GT(cover.size(), 8u);
  // Chapter times are in milliseconds: 144000 frames at 48000 per second last 3000 ms, where the
  // second chapter ends.
  VezuveVor::ID3Tag tag{"Making a podcast", "Corvane Demo", 7, cover, {{"Welcome", 0, 2000}, {"Sound", 2000, 3000}}};
  ProgressLog progress;
  auto reports = exportMix(mixOf(dir.path / "mix.caf", frames), ExportTarget{-16.0}, allFormats(out),
                           progress.handler(), {}, 0, tag);
  ASSERT_TRUE(reports.has_value()) << reports.error().description();
  ASSERT_EQ(reports->size(), 3u);
  EXPECT_EQ(names(out), (std::vector<std::string>{"Show.m4a", "Show.mp3", "Show.wav"}));
  const char* codecs[] = {"pcm_s24le", "aac", "mp3"};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& report = (*reports)[i];
    SCOPED_TRACE(report.file.string());
    EXPECT_EQ(report.file, allFormats(out)[i].url);
    EXPECT_EQ(report.format, allFormats(out)[i].format);
    EXPECT_EQ(
        run("ffprobe -v quiet -select_streams a -show_entries stream=codec_name -of csv=p=0 " + quoted(report.file)),
        std::string(codecs[i]) + "\n");
    // ffmpeg measures the finished file, so changes made by AAC and MP3 encoding count as well.
    // The tolerance accepts integrated readings from -16.5 to -15.5.
    const Measured outside = ffmpegLoudness(report.file);
    EXPECT_NEAR(outside.integrated, -16.0, 0.5);
    EXPECT_LE(outside.truePeak, -1.0);
  }
  // The frames of a short mix give no report before the files end, then the final 1.0.
  ASSERT_FALSE(progress.seen.empty());
  EXPECT_EQ(progress.seen.back(), (ExportProgress{1.0, false}));
  const std::string chapters =
      run("/usr/bin/python3 -c \"import sys; from mutagen.id3 import ID3; t = ID3(sys.argv[1]); "
          "print(t['TIT2'], t['TALB'] if 'TALB' in t else '', sep='|'); "
          "[print(c.element_id, c.start_time, c.end_time, c.sub_frames['TIT2']) for c in t.getall('CHAP')]\" " +
          quoted(out / "Show.mp3"));
  EXPECT_NE(chapters.find("Making a podcast"), std::string::npos) << chapters;
  // The leading space ends the chapter's element id, which is not checked, and keeps a start such
  // as 10 from matching as 0.
  EXPECT_NE(chapters.find(" 0 2000 Welcome"), std::string::npos) << chapters;
  EXPECT_NE(chapters.find(" 2000 3000 Sound"), std::string::npos) << chapters;
  // Number and cover as another reader sees them: the track number and the front cover's type and bytes.
  const std::string numberAndCover =
      run("/usr/bin/python3 -c \"import sys; from mutagen.id3 import ID3; t = ID3(sys.argv[1]); "
          "p = t.getall('APIC'); print(t['TRCK'].text[0], len(p), p[0].mime, int(p[0].type), p[0].data.hex())\" " +
          quoted(out / "Show.mp3"));
  std::string hex;
  for (std::uint8_t byte : cover) {
    static constexpr char digits[] = "0123456789abcdef";
    hex += digits[byte >> 4];
    hex += digits[byte & 15];
  }
  // Track number 7, one picture, its MIME type, picture type 3 for a front cover, then the cover's
  // bytes unchanged.
  EXPECT_EQ(numberAndCover, "7 1 image/png 3 " + hex + "\n");
}

// The files of an export come from one rendering of the mix; each is, to the byte and in
// every figure, the file written on its own.
TEST(MixExport, EachFileIsTheFileWrittenAlone) {
  TempDir dir;
  const std::int64_t frames = 48000 * 3;
  std::vector<float> clicks = voiceLike(frames, 0.05);
  // One loud frame in each 12000 makes 12 clicks in 144000 frames. At 0.6 over a voice of at most
  // 0.05 they stand more than 21 dB above it, so this mix has peaks far above its loudness.
  for (std::int64_t i = 0; i < frames; i += 12000) clicks[2 * i] = clicks[2 * i + 1] = 0.6f;
  for (const auto& [name, samples] : {std::pair{"quiet", voiceLike(frames, 0.2)}, std::pair{"clicks", clicks}}) {
    SCOPED_TRACE(name);
    const fs::path caf = dir.path / (std::string(name) + ".caf");
    ASSERT_TRUE(makeTake(caf, samples, 2));
    const MixSource mix = mixOf(caf, frames);
    const fs::path out = dir.path / name;
    fs::create_directories(out);
    auto reports = exportMix(mix, ExportTarget{-16.0}, allFormats(out), {}, {});
    ASSERT_TRUE(reports.has_value()) << reports.error().description();

    // Finishing::written takes the mix's measured loudness as an argument, so the mix is metered
    // first. 144000 frames make 35 blocks of 4096 and a last one of 640; block holds 8192 floats,
    // which is 4096 stereo frames.
    AudioCore::Meter meter(2);
    auto renderer = mix.renderer();
    std::vector<float> block(8192);
    for (std::int64_t at = 0; at < frames; at += 4096) {
      const std::int64_t n = std::min<std::int64_t>(4096, frames - at);
      ASSERT_EQ(renderer->render(at, n, block.data()), 0);
      meter.add(block.data(), n);
    }
    for (const auto& report : *reports) {
      SCOPED_TRACE(report.file.filename().string());
      const fs::path alone = dir.path / ("alone-" + report.file.filename().string());
      // The renderer that fed the meter serves again for each file, so the byte comparison holds
      // only if a rendering from the start carries nothing over from the pass before.
      auto single = Finishing::written(*renderer, frames, meter.result(), ExportTarget{-16.0},
                                       ExportFile{alone, report.format}, alone, {}, {});
      ASSERT_TRUE(single.has_value()) << single.error().description();
      EXPECT_EQ(single->loudness, report.loudness);
      EXPECT_EQ(single->passes, report.passes);
      EXPECT_EQ(contents(alone), contents(report.file));
    }
  }
}

TEST(MixExport, OneFailedFileDeliversNoneAndChangesNothing) {
  TempDir dir;
  const std::int64_t frames = 48000 * 2;
  std::vector<float> clicks(static_cast<std::size_t>(frames) * 2, 0.0f);
  // Four single-frame clicks in two seconds of silence: peaks of 0.5 with almost no energy between
  // them, so the mix cannot be brought to -5.0.
  for (std::int64_t i = 0; i < frames; i += 24000) clicks[2 * i] = clicks[2 * i + 1] = 0.5f;
  ASSERT_TRUE(makeTake(dir.path / "clicks.caf", clicks, 2));
  ASSERT_TRUE(makeTake(dir.path / "silence.caf", std::vector<float>(96000 * 2, 0.0f), 2));
  const fs::path out = dir.path / "Exports";
  fs::create_directories(out);
  std::ofstream(out / "Show.mp3") << "kept";

  struct Case {
    const char* name;
    MixSource mix;
    ExportTarget target;
    ExportError::Kind error;
  };
  // The last case reuses the silent take with a length of 0, so a mix without frames and a mix of
  // silence must give the same error.
  const Case cases[] = {
      {"unreachable target", mixOf(dir.path / "clicks.caf", frames), ExportTarget{-5.0},
       ExportError::Kind::targetMissed},
      {"silent mix", mixOf(dir.path / "silence.caf", 96000), ExportTarget{-16.0}, ExportError::Kind::nothingToExport},
      {"empty mix", mixOf(dir.path / "silence.caf", 0), ExportTarget{-16.0}, ExportError::Kind::nothingToExport},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto reports = exportMix(c.mix, c.target, allFormats(out), {}, {});
    ASSERT_FALSE(reports.has_value());
    EXPECT_EQ(reports.error().kind, c.error);
    EXPECT_EQ(names(out), std::vector<std::string>{"Show.mp3"});
    std::ifstream kept(out / "Show.mp3");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
  }
}

// A file whose folder cannot take it is reported as that file, unwritable, in every format.
TEST(MixExport, AFileThatCannotBeWrittenIsNamed) {
  TempDir dir;
  ASSERT_TRUE(makeTake(dir.path / "mix.caf", voiceLike(48000, 0.3), 2));
  std::ofstream(dir.path / "file") << "a file, not a folder";
  // One folder does not exist and the other is a regular file, so file/Show.wav has no folder to
  // go in. Formats are exported one at a time, which lets the error be checked against exactly one
  // path.
  for (const char* folder : {"missing", "file"}) {
    for (const auto& file : allFormats(dir.path / folder)) {
      SCOPED_TRACE(file.url);
      auto reports = exportMix(mixOf(dir.path / "mix.caf", 48000), ExportTarget{-16.0}, {file}, {}, {});
      ASSERT_FALSE(reports.has_value());
      EXPECT_EQ(reports.error(), ExportError::unwritable(file.url.string()));
      EXPECT_EQ(reports.error().description(),
                file.url.string() + " cannot be written: its folder is missing or not writable");
    }
  }
}

TEST(MixExport, StoppingAtAnyMomentLeavesNoPartialAndNoChangedFile) {
  TempDir dir;
  const std::int64_t frames = 48000 * 3;
  ASSERT_TRUE(makeTake(dir.path / "mix.caf", voiceLike(frames, 0.3), 2));
  const fs::path out = dir.path / "Exports";
  fs::create_directories(out);
  const MixSource mix = mixOf(dir.path / "mix.caf", frames);
  int stopped = 0;
  // The delays in milliseconds spread the stop over the export's run. Where it lands depends on
  // the machine, so each round accepts either a finished or a cancelled export.
  for (int delay : {0, 2, 10, 30, 80, 160, 320, 640}) {
    SCOPED_TRACE(delay);
    // Written afresh each round, because a round that finishes has replaced the files.
    for (const auto& file : allFormats(out)) std::ofstream(file.url) << "before";
    std::stop_source stop;
    std::jthread stopper([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(delay));
      stop.request_stop();
    });
    auto reports = exportMix(mix, ExportTarget{-16.0}, allFormats(out), {}, stop.get_token());
    stopper.join();
    EXPECT_EQ(names(out), (std::vector<std::string>{"Show.m4a", "Show.mp3", "Show.wav"}));
    if (reports) continue;  // finished before the stop came
    ++stopped;
    EXPECT_EQ(reports.error().kind, ExportError::Kind::cancelled);
    for (const auto& file : allFormats(out)) {
      std::ifstream kept(file.url);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "before");
    }
  }
  // Without at least one cancelled round the checks on kept files would never have run.
  EXPECT_GT(stopped, 0);
}

TEST(MixExport, NoRequestedFilesStillMeasuresAndEnds) {
  TempDir dir;
  ASSERT_TRUE(makeTake(dir.path / "mix.caf", voiceLike(48000, 0.3), 2));
  ProgressLog progress;
  auto reports = exportMix(mixOf(dir.path / "mix.caf", 48000), ExportTarget{-16.0}, {}, progress.handler(), {});
  ASSERT_TRUE(reports.has_value());
  EXPECT_TRUE(reports->empty());
  // With no file to write, the only report is the final one; equality with a one-element list
  // rules out earlier or repeated reports.
  EXPECT_EQ(progress.seen, std::vector<ExportProgress>{(ExportProgress{1.0, false})});
  // A partial file lies in the destination folder under a dotted name, so the folder listings in
  // the tests above would show one left behind.
  EXPECT_EQ(partialFile("/a/b/Show.mp3"), fs::path("/a/b/.Show.mp3.partial"));
}

}  // namespace
