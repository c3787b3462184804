/*
 * Hears a recording while it is still being written: the test appends bytes to a take, lets the
 * hearing look at the file once, then compares the samples fed or the words given. The hearing
 * works on its own thread, so the steps object holds it between looks, and the recogniser's record
 * is read under its lock. The steps must outlive the hearing, whose pace function points to them;
 * here they are declared first and so destroyed last.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>

#include "DictationFiles.hpp"
#include "StudioAudio/dictation/Dictation.hpp"
#include "StudioAudio/dictation/ScriptedSpeech.hpp"

using namespace StudioAudio;
using VezuveVor::HeardWord;

namespace {

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

void putSize(std::vector<std::uint8_t>& out, std::uint64_t size) {
  for (int i = 7; i >= 0; --i) out.push_back(std::uint8_t(size >> (8 * i)));
}

// "caff", version, then chunks of the given types and content sizes.
std::vector<std::uint8_t> caf(std::vector<std::pair<std::string, std::uint64_t>> chunks) {
  auto out = bytes(std::string("caff\0\1\0\0", 8));
  for (auto& [type, size] : chunks) {
    out.insert(out.end(), type.begin(), type.end());
    putSize(out, size);
    // At most 64 content bytes are written, so a chunk can claim a huge size without the memory
    // being taken.
    if (type != "data") out.resize(out.size() + std::size_t(std::min<std::uint64_t>(size, 64)));
  }
  out.resize(std::max<std::size_t>(out.size(), 20));
  return out;
}

using DictationTest::takeHeader;

// Lets the hearing make one look at a time, when the test says so.
struct Steps {
  std::mutex lock;
  std::condition_variable_any changed;
  int allowed = 0;
  int waiting = 0;  // looks finished (the thread is waiting before the next)

  Hearing::Pace pace() {
    return {[this](std::stop_token stop) {
      std::unique_lock held(lock);
      // Arriving here means the look before is over, which is what look() and start() wait for.
      ++waiting;
      changed.notify_all();
      // The stop token ends this wait even with no look allowed; otherwise a hearing that is being
      // stopped would stay here for good. This is also why the count is tested again before it is
      // lowered.
      changed.wait(held, stop, [&] { return allowed > 0; });
      if (allowed > 0) --allowed;
    }};
  }
  // One look, returning once it is done.
  void look() {
    std::unique_lock held(lock);
    // The thread must already be waiting when this is read, or its first arrival would pass for a
    // finished look. That is why start() comes before the first look().
    int before = waiting;
    ++allowed;
    changed.notify_all();
    changed.wait(held, [&] { return waiting > before; });
  }
  void start() {
    std::unique_lock held(lock);
    changed.wait(held, [&] { return waiting > 0; });
  }
};

void append(const std::filesystem::path& file, std::size_t count, std::uint8_t value = 0) {
  std::ofstream out(file, std::ios::binary | std::ios::app);
  std::vector<char> zeros(count, char(value));
  out.write(zeros.data(), std::streamsize(count));
}

std::vector<std::int64_t> blocks(const ScriptedSpeech& speech) {
  std::lock_guard held(speech.fed->lock);
  return speech.fed->blocks;
}

SpeechResult said(std::string text, bool final, double start, double duration) {
  SpeechResult r;
  r.runs = {{std::move(text), false, 0, 0}};
  r.isFinal = final;
  r.start = start;
  r.duration = duration;
  return r;
}

}  // namespace

TEST(Hearing, FirstSampleOfACafFile) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::optional<std::uint64_t> start;
  };
  auto shortFile = bytes("caff");
  auto notCaf = caf({{"desc", 32}, {"data", 0}});
  notCaf[0] = 'C';
  // Added to the content's offset of 20, this size wraps round 64 bits to 15, so an unchecked sum
  // would point back into the file.
  auto overflow = caf({{"desc", ~std::uint64_t{0} - 4}, {"data", 0}});
  auto cut = caf({{"desc", 32}, {"data", 0}});
  // The data chunk begins at 8 + 12 + 32 = 52 and its header needs 12 bytes; only 11 are left.
  cut.resize(8 + 12 + 32 + 11);  // the data chunk's header is not whole
  const Case cases[] = {
      {"engine take", takeHeader(), 68},
      {"free chunk first", caf({{"free", 8}, {"desc", 32}, {"data", 0}}), 8 + 20 + 44 + 16},
      {"fewer than 20 bytes", shortFile, std::nullopt},
      {"not caff", notCaf, std::nullopt},
      {"size past the largest offset", overflow, std::nullopt},
      {"data header cut", cut, std::nullopt},
      {"no data chunk", caf({{"desc", 32}}), std::nullopt},
  };
  // The start is 16 bytes past the beginning of the data chunk: its 12-byte header and 4 more
  // before the samples. The answer may lie past the bytes given: the "free chunk first" file has
  // 84 and its start is 88.
  for (const Case& c : cases) EXPECT_EQ(Dictation::audioStart(c.bytes), c.start) << c.name;
}

TEST(Hearing, AGrowingTakeIsReadInWholeSamplesAddedSinceTheLastLook) {
  DictationTest::Folder folder;
  auto take = folder.path / "take.caf";
  ScriptedSpeech speech;
  Steps steps;
  auto hearing = Dictation::hear(take, "en-US", speech, steps.pace());
  steps.start();
  steps.look();  // no file yet
  EXPECT_TRUE(blocks(speech).empty());

  auto header = takeHeader();
  { std::ofstream(take, std::ios::binary).write(reinterpret_cast<const char*>(header.data()), 60); }
  steps.look();  // the data chunk's header is not whole yet
  EXPECT_TRUE(blocks(speech).empty());
  append(take, 8);
  // Samples begin at byte 68 and take 4 bytes each, so 932 new bytes make 233 samples.
  append(take, 1000 - 68);  // the file now has 1,000 bytes
  steps.look();
  EXPECT_EQ(blocks(speech), (std::vector<std::int64_t>{233}));
  for (int i = 0; i < 3; ++i) {
    append(take, 1000);
    steps.look();
  }
  EXPECT_EQ(blocks(speech), (std::vector<std::int64_t>{233, 250, 250, 250}));
  append(take, 3);
  steps.look();  // 3 bytes wait
  append(take, 4);
  steps.look();  // 7 bytes: one sample, 3 left
  append(take, 1);
  steps.look();
  EXPECT_EQ(blocks(speech), (std::vector<std::int64_t>{233, 250, 250, 250, 1, 1}));
  steps.look();
  EXPECT_EQ(blocks(speech).size(), 6u);  // nothing new
  hearing.reset();
  std::lock_guard held(speech.fed->lock);
  EXPECT_FALSE(speech.fed->finished);  // stopped at once, not settled
}

TEST(Hearing, WordsComeAtTheEndOfTheirResultAndNoListIsEmpty) {
  DictationTest::Folder folder;
  auto take = folder.path / "take.caf";
  auto header = takeHeader();
  { std::ofstream(take, std::ios::binary).write(reinterpret_cast<const char*>(header.data()), 68); }
  ScriptedSpeech speech;
  speech.script = {{250, said("hello", false, 0, 0.5)},
                   {500, said("hello there", false, 0, 1)},     // "hello" is given here
                   {750, said("hello there", false, 0, 1.25)},  // nothing new
                   {1000, said("hello there", true, 0.5, 1)}};  // settles "there"
  Steps steps;
  auto hearing = Dictation::hear(take, "en-US", speech, steps.pace());
  steps.start();
  for (int i = 0; i < 5; ++i) {
    append(take, 1000);
    steps.look();
  }
  // A word keeps the end time of the result that first held it, though it is given later. "hello"
  // came with the result ending at 0.5 s, so 24000; "there" with the one ending at 1 s, so 48000,
  // not the 72000 where the final result ends.
  EXPECT_EQ(hearing->next(std::chrono::milliseconds(0)), (std::vector<HeardWord>{{"hello", 24000}}));
  EXPECT_EQ(hearing->next(std::chrono::milliseconds(0)), (std::vector<HeardWord>{{"there", 48000}}));
  EXPECT_EQ(hearing->next(std::chrono::milliseconds(0)), std::nullopt);
  // Nothing from next() can mean only that no word is ready yet; ended() tells that from the end.
  EXPECT_FALSE(hearing->ended());
  hearing->stop();
  EXPECT_EQ(hearing->next(), std::nullopt);
  EXPECT_TRUE(hearing->ended());
}

TEST(Hearing, AFileThatIsNotCafOrASpeechThatCannotStartGivesNothing) {
  DictationTest::Folder folder;
  auto take = folder.path / "take.wav";
  append(take, 5000, 1);
  ScriptedSpeech speech;
  speech.script = {{0, said("never", true, 0, 1)}};
  Steps steps;
  auto hearing = Dictation::hear(take, "en-US", speech, steps.pace());
  steps.start();
  steps.look();
  steps.look();
  EXPECT_TRUE(blocks(speech).empty());
  EXPECT_FALSE(hearing->ended());  // still looking
  hearing.reset();

  speech.rate = 0;
  auto deaf = Dictation::hear(take, "en-US", speech);
  // No time limit and no stop() here: the call returns because the hearing ends by itself when
  // there is no audio format.
  EXPECT_EQ(deaf->next(), std::nullopt);
  EXPECT_TRUE(deaf->ended());
}

TEST(Hearing, ATwoChannelTakeIsHeardAsTheMeanOfItsChannels) {
  DictationTest::Folder folder;
  auto take = folder.path / "take.caf";
  auto header = takeHeader();
  // The channel count lies 24 bytes into the description's content, after the file header and the
  // chunk header. It is big-endian, so its low byte is the fourth.
  header[8 + 12 + 24 + 3] = 2;
  std::vector<float> frames = {0.5f, 0.25f, -1.0f, 0.0f};
  {
    std::ofstream out(take, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header.data()), 68);
    out.write(reinterpret_cast<const char*>(frames.data()), 12);  // a frame and a half
  }
  ScriptedSpeech speech;
  Steps steps;
  auto hearing = Dictation::hear(take, "en-US", speech, steps.pace());
  steps.start();
  steps.look();
  {
    std::ofstream out(take, std::ios::binary | std::ios::app);
    out.write(reinterpret_cast<const char*>(frames.data()) + 12, 4);
  }
  steps.look();
  std::lock_guard held(speech.fed->lock);
  EXPECT_EQ(speech.fed->blocks, (std::vector<std::int64_t>{1, 1}));
  // (0.5 + 0.25) / 2 and (-1 + 0) / 2 are exact in binary, so the floats can be compared without a
  // tolerance.
  EXPECT_EQ(speech.fed->samples, (std::vector<float>{0.375f, -0.5f}));
}
