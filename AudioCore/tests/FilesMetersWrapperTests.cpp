// Wrappers of the file, meter and aligner handles: ownership, errors and end-of-life rules.
#include <optional>

#include <gtest/gtest.h>

#include "TestFolder.hpp"
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "AudioCore/Aligner.hpp"
#include "AudioCore/Decoder.hpp"
#include "AudioCore/FileWriter.hpp"
#include "AudioCore/Importer.hpp"
#include "AudioCore/Isolation.hpp"
#include "AudioCore/Limiter.hpp"
#include "AudioCore/Meter.hpp"
#include "AudioCore/RoomMeter.hpp"
#include "AudioCore/VoiceProcessor.hpp"
#include "AudioCore/VoiceRegions.hpp"

namespace fs = std::filesystem;
using namespace AudioCore;

namespace {

using AudioCoreTesting::Folder;

// Interleaved samples with the same sine in each channel, peaking near 0.5: frame i of channel c
// is at i * channels + c, so 48000 stereo frames make 96000 floats.
std::vector<float> tone(std::size_t frames, std::uint32_t channels) {
  std::vector<float> s(frames * channels);
  for (std::size_t i = 0; i < frames; ++i)
    for (std::uint32_t c = 0; c < channels; ++c) s[i * channels + c] = 0.5f * std::sin(0.05f * static_cast<float>(i));
  return s;
}

}  // namespace

// Each stage feeds the next: the mix.wav written and closed first is what the decoder and then the
// importer read.
TEST(FilesWrappers, WriteDecodeImportRoundTrip) {
  Folder dir;
  const auto samples = tone(48000, 2);
  {
    auto w = FileWriter::open(dir.path / "mix.wav", FileWriter::Kind::Wav(), 2);
    ASSERT_TRUE(w.has_value());
    EXPECT_TRUE(w->write(samples.data(), 48000).has_value());
    EXPECT_TRUE(w->close().has_value());
    EXPECT_TRUE(w->closed());
    // Closing ends the handle, so a second close and a later write are both refused with state.
    EXPECT_EQ(w->close().error(), AudioError::state);
    EXPECT_EQ(w->write(samples.data(), 1).error(), AudioError::state);
  }
  {
    // Released without close: the file is still finished.
    auto w = FileWriter::open(dir.path / "left.wav", FileWriter::Kind::Wav(), 1);
    ASSERT_TRUE(w.has_value());
    EXPECT_TRUE(w->write(samples.data(), 1000).has_value());
  }
  // The file holds a 44-byte header and 1000 mono frames at 3 bytes each, 3044 bytes in all; a
  // different size would mean the header or the data was left incomplete.
  EXPECT_EQ(fs::file_size(dir.path / "left.wav"), 44u + 3000u);

  auto d = Decoder::open(dir.path / "mix.wav");
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->channels, 2);
  // read counts frames, not floats, so room for 4096 stereo frames is 8192 values.
  std::vector<float> back(2 * 4096);
  std::int64_t total = 0;
  for (;;) {
    auto got = d->read(back.data(), 4096);
    ASSERT_TRUE(got.has_value());
    // Zero frames mark the end of the file and are not an error. If each read fills the buffer, 11
    // reads give 45056 frames, a twelfth gives 2944 and the next gives 0.
    if (*got == 0) break;
    total += *got;
  }
  EXPECT_EQ(total, 48000);

  auto im = Importer::create(dir.path / "mix.wav", dir.path / "a.caf", dir.path / "a.peaks");
  ASSERT_TRUE(im.has_value());
  EXPECT_EQ(im->estimatedFrames, 48000);
  // Starting with more set makes the loop run at least once; done is a running total, not the size
  // of the last step.
  Importer::Step step{true, 0};
  while (step.more) {
    auto s = im->step(65536);
    ASSERT_TRUE(s.has_value());
    step = *s;
  }
  EXPECT_EQ(step.done, 48000);
  EXPECT_EQ(im->finish(true).value(), 48000);
  // The first finish gave the frame count and ended the import, so the handle has nothing left to
  // finish.
  EXPECT_EQ(im->finish(true).error(), AudioError::state);
  EXPECT_TRUE(fs::exists(dir.path / "a.caf"));
  EXPECT_TRUE(fs::exists(dir.path / "a.peaks"));
}

TEST(FilesWrappers, ErrorsAndAbandonedImports) {
  Folder dir;
  EXPECT_EQ(Decoder::open(dir.path / "none.wav").error(), AudioError::io);
  // The folder "no" does not exist. Both kinds of writer report that when opened, not at the first
  // write.
  EXPECT_EQ(FileWriter::open(dir.path / "no" / "x.wav", FileWriter::Kind::Wav(), 2).error(), AudioError::io);
  EXPECT_EQ(FileWriter::open(dir.path / "no" / "x.mp3", FileWriter::Kind::Mp3(128000), 2).error(), AudioError::io);
  {
    auto w = FileWriter::open(dir.path / "src.wav", FileWriter::Kind::Wav(), 1);
    const auto s = tone(9600, 1);
    ASSERT_TRUE(w->write(s.data(), 9600).has_value());
  }
  {
    auto im = Importer::create(dir.path / "src.wav", dir.path / "b.caf", dir.path / "b.peaks");
    ASSERT_TRUE(im.has_value());
    // One step of 1000 out of 9600 frames leaves the import unfinished. Going out of scope without
    // finish must then remove both outputs.
    ASSERT_TRUE(im->step(1000).has_value());
    EXPECT_TRUE(fs::exists(dir.path / "b.caf"));
  }
  EXPECT_FALSE(fs::exists(dir.path / "b.caf"));
  EXPECT_FALSE(fs::exists(dir.path / "b.peaks"));
}

TEST(FilesWrappers, MovedWrappersEndTheirHandleOnceInTheirNewOwner) {
  Folder dir;
  // Declared outside the blocks so that the importer moved into it outlives the one it came from.
  std::optional<Importer> kept;
  {
    auto w = FileWriter::open(dir.path / "src.wav", FileWriter::Kind::Wav(), 1);
    ASSERT_TRUE(w.has_value());
    FileWriter moved = std::move(*w);
    EXPECT_TRUE(w->closed()) << "the moved-from writer holds nothing";
    const auto s = tone(4800, 1);
    ASSERT_TRUE(moved.write(s.data(), 4800).has_value());
    // This failed create must not stand in the way of the next one, which uses the same output
    // paths once the writer has gone.
    auto im = Importer::create(dir.path / "src.wav", dir.path / "c.caf", dir.path / "c.peaks");
    ASSERT_FALSE(im.has_value()) << "the unclosed writer's file is not a WAV yet";
  }  // the moved writer closes the file when it goes
  {
    auto im = Importer::create(dir.path / "src.wav", dir.path / "c.caf", dir.path / "c.peaks");
    ASSERT_TRUE(im.has_value());
    kept.emplace(std::move(*im));
    // A moved-from importer counts as finished. If it still owned the import, its destructor would
    // delete c.caf while kept is writing it.
    EXPECT_TRUE(im->finished());
  }  // the moved-from importer removes nothing
  EXPECT_TRUE(fs::exists(dir.path / "c.caf"));
  while (kept->step(65536).value().more) {
  }
  EXPECT_EQ(kept->finish(true).value(), 4800);
  EXPECT_EQ(Decoder::open(dir.path / "c.caf")->channels, 1);
}

TEST(MeterWrappers, MeterLimiterRoomAndAligner) {
  const auto s = tone(48000, 2);
  Meter meter(2);
  meter.add(s.data(), 48000);
  const Loudness a = meter.result();
  EXPECT_TRUE(std::isfinite(a.integrated));
  EXPECT_EQ(a.frames, 48000);
  // Asking for the result does not use it up or change it: a second call gives an equal value.
  EXPECT_EQ(a, meter.result());

  Limiter limiter(2, 1.0f, 0.25f);
  EXPECT_EQ(limiter.latency(), 255);
  std::vector<float> out(s.size());
  limiter.process(s.data(), out.data(), 48000);
  // The tone peaks near 0.5, twice the 0.25 given to the limiter, so it has to act; the one
  // percent of slack allows up to 0.2525.
  for (float v : out) ASSERT_LE(std::fabs(v), 0.25f * 1.01f);

  RoomMeter room;
  const auto mono = tone(48000, 1);
  room.voice(mono.data(), 48000);
  const RoomReading r = room.result();
  // Only voice has been added, so there is no finite noise reading. The comparison below still
  // holds because infinity equals itself, which NaN would not.
  EXPECT_TRUE(std::isinf(r.noise));
  EXPECT_EQ(r, room.result());

  auto sources = std::make_shared<Sources>();
  Aligner aligner(sources);
  // Nothing was opened in slots 3 and 4. The aligner refuses such a slot with argument, while
  // voiceRegions below succeeds with an empty list.
  EXPECT_EQ(aligner.add(3).error(), AudioError::argument);
  EXPECT_EQ(aligner.pair(3, 4).error(), AudioError::argument);
  auto regions = voiceRegions(*sources, 3);
  ASSERT_TRUE(regions.has_value());
  EXPECT_TRUE(regions->empty());
}

TEST(MeterWrappers, CountsOutsideUnsigned32BitsTrap) {
  Meter meter(1);
  float x = 0;
  EXPECT_DEATH(meter.add(&x, -1), "");
  // 4294967296 is one more than an unsigned 32-bit value can hold; cut down to 32 bits it would
  // become 0 channels.
  EXPECT_DEATH(Meter(4294967296LL), "");
}

TEST(VoiceWrappers, IsolateThenProcess) {
  Folder dir;
  {
    // The block ends the writer, which completes the WAV, before the importer opens it.
    auto w = FileWriter::open(dir.path / "voice.wav", FileWriter::Kind::Wav(), 1);
    const auto s = tone(48000, 1);
    ASSERT_TRUE(w->write(s.data(), 48000).has_value());
  }
  auto im = Importer::create(dir.path / "voice.wav", dir.path / "take.caf", dir.path / "take.peaks");
  ASSERT_TRUE(im.has_value());
  while (im->step(65536).value().more) {
  }
  ASSERT_TRUE(im->finish(true).has_value());

  auto iso = Isolation::create(dir.path / "take.caf", dir.path / "clean.caf");
  ASSERT_TRUE(iso.has_value());
  EXPECT_EQ(iso->frames, 48000);
  Isolation::Step step{true, 0};
  while (step.more) step = iso->step(65536).value();
  EXPECT_EQ(step.done, 48000);
  EXPECT_TRUE(iso->finish(true).has_value());
  EXPECT_EQ(iso->finish(true).error(), AudioError::state);

  const VoiceSteps steps{500, 500, 500, 500, 500, 500, 500, -2000};
  // These steps cannot run on the take alone: without the isolated file create fails with format,
  // and with it the same steps are accepted below.
  EXPECT_EQ(VoiceProcessor::create(dir.path / "take.caf", std::nullopt, steps, dir.path / "out.caf").error(),
            AudioError::format);
  auto vp = VoiceProcessor::create(dir.path / "take.caf", dir.path / "clean.caf", steps, dir.path / "out.caf");
  ASSERT_TRUE(vp.has_value());
  VoiceProcessor::Step s{true, 0};
  while (s.more) s = vp->step(30000).value();
  // The work is counted as twice the take, 2 * 48000 = 96000, though the readings before and after
  // cover 48000 frames each.
  EXPECT_EQ(s.done, 96000);
  auto readings = vp->finish(true);
  ASSERT_TRUE(readings.has_value());
  EXPECT_EQ(readings->before.frames, 48000);
  EXPECT_EQ(readings->after.frames, 48000);
  EXPECT_TRUE(fs::exists(dir.path / "out.caf"));
  {
    // Released unfinished: the output is removed.
    auto abandoned = Isolation::create(dir.path / "take.caf", dir.path / "gone.caf");
    ASSERT_TRUE(abandoned.has_value());
    // Only 4096 of the 48000 frames are done, so the file exists but is not finished when the
    // object goes.
    ASSERT_TRUE(abandoned->step(4096).has_value());
  }
  EXPECT_FALSE(fs::exists(dir.path / "gone.caf"));
}
