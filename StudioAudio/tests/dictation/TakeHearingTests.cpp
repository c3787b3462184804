// What a take heard while it records keeps beside it: read back as written, and a damaged or
// foreign file is not taken for words (recovery then hears nothing of it rather than wrong words),
// and forgetting it once the transcript is stored leaves nothing of it behind; several takes heard
// at once.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "../StudioTestSupport.hpp"
#include "DictationFiles.hpp"
#include "StudioAudio/dictation/ScriptedSpeech.hpp"
#include "StudioAudio/dictation/TakeHearing.hpp"

using StudioAudio::TakeHearing;

TEST(TakeHearing, KeptWordsReadBackAsWritten) {
  const TakeHearing::Heard heard{"en", 470'000, 480'000, {{"Hello,", 24'000, 54'240}, {"world.", 54'240, 90'000}}};
  EXPECT_EQ(TakeHearing::Heard::decoded(heard.encoded()), heard);
  const TakeHearing::Heard none{"de", 0, 0, {}};
  EXPECT_EQ(TakeHearing::Heard::decoded(none.encoded()), none);
}

TEST(TakeHearing, ADamagedOrForeignFileIsNoWords) {
  for (const char* bytes : {
           "",
           "not json",
           R"([1, 2])",
           R"({"language":"en","from":0,"to":10})",                             // no words
           R"({"language":"en","from":20,"to":10,"words":[]})",                 // ends before it begins
           R"({"language":"en","from":-1,"to":10,"words":[]})",                 // before the take
           R"({"from":0,"to":10,"words":[]})",                                  // no language
           R"({"language":"en","from":0,"to":10,"words":[{"text":"a"}]})",      // a word without times
           R"({"language":"en","from":0,"to":10,"words":[{"text":"a","start":0,"end":4})",  // cut short
       })
    EXPECT_FALSE(TakeHearing::Heard::decoded(bytes)) << bytes;
}

TEST(TakeHearing, ForgettingATakeRemovesTheTemporaryFileAKilledWriterLeft) {
  const StudioTest::TempDir scratch;  // of its own: the suite runs twice at once under ctest
  const auto folder = scratch.path / "forget.corvane";
  std::filesystem::create_directories(folder);
  const VezuveVor::EpisodePackage package{folder};
  const VezuveVor::EntityID source{"s_a"};
  // A process that has ended, and this one, which may still be writing.
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ASSERT_GT(gone, 0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const std::string kept = "heard-s_a.json";
  for (const std::string& name : {kept, kept + "." + std::to_string(gone) + ".77", kept + "." + std::to_string(::getpid()) + ".5",
                                  std::string("heard-s_b.json.") + std::to_string(gone) + ".1"})
    std::ofstream(folder / name) << "{}";
  TakeHearing::forget(package, source);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) left.push_back(entry.path().filename().string());
  std::ranges::sort(left);
  EXPECT_EQ(left, (std::vector<std::string>{kept + "." + std::to_string(::getpid()) + ".5",
                                            std::string("heard-s_b.json.") + std::to_string(gone) + ".1"}));
}

// Takes of the same samples, one for each source, written whole in the package's takes folder.
std::vector<TakeHearing::Take> takesOf(const std::filesystem::path& folder, const std::vector<float>& samples,
                                       std::initializer_list<const char*> sources) {
  std::vector<TakeHearing::Take> takes;
  for (const char* id : sources) {
    const auto file = folder / "takes" / (std::string(id) + ".caf");
    std::ofstream out(file, std::ios::binary);
    const auto header = DictationTest::takeHeader();
    out.write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
    out.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(samples.size() * sizeof(float)));
    takes.push_back({VezuveVor::EntityID{id}, file});
  }
  return takes;
}

// Takes heard at once as the recogniser hears pieces at once, each with one of its threads, and
// every take heard whatever lane it falls in: three takes, two lanes.
TEST(TakeHearing, EveryTakeIsHeardInLanesThatShareTheRecognisersThreads) {
  const StudioTest::TempDir scratch;  // of its own: the suite runs twice at once under ctest
  const auto folder = scratch.path / "lanes.corvane";
  std::filesystem::create_directories(folder / "takes");
  // Three seconds each: a second of silence, a second of a tone, a second of silence.
  std::vector<float> samples(3 * 48000, 0.0f);
  for (std::size_t i = 48000; i < 2 * 48000; ++i) samples[i] = 0.3f * float(std::sin(double(i) * 0.04));
  const auto takes = takesOf(folder, samples, {"s_a", "s_b", "s_c"});
  for (const std::size_t count : {std::size_t{1}, std::size_t{3}}) {
    auto speech = std::make_shared<StudioAudio::ScriptedSpeech>();
    speech->atOnce = 2;
    speech->script = {{0, {{{"Hello.", true, 1.2, 0.4}}, true, 0, 3}}};
    TakeHearing hearing(VezuveVor::EpisodePackage{folder}, std::vector(takes.begin(), takes.begin() + std::ptrdiff_t(count)),
                        "en", speech);
    EXPECT_EQ(speech->lastOptions.sharing, count == 1 ? 1 : 2) << count << " takes";
    EXPECT_EQ(speech->lastOptions.mostThreads, 1) << count << " takes";
    const auto heard = hearing.finish(std::vector<std::int64_t>(count, std::int64_t(samples.size())));
    ASSERT_EQ(heard.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
      ASSERT_TRUE(heard[i]) << "take " << i << " of " << count;
      ASSERT_EQ(heard[i]->size(), 1u) << "take " << i << " of " << count;
      EXPECT_EQ((*heard[i])[0].text, "Hello.");
    }
  }
}

// While the take records, its tracks are heard one piece at a time (each piece heard holds a
// recogniser's decoding state), though the recogniser hears two at once: two takes, each of
// tone bursts that close a piece every two seconds.
TEST(TakeHearing, WhileTheTakeRecordsOnePieceIsHeardAtATime) {
  const StudioTest::TempDir scratch;  // of its own: the suite runs twice at once under ctest
  const auto folder = scratch.path / "one-at-a-time.corvane";
  std::filesystem::create_directories(folder / "takes");
  std::vector<float> samples(10 * 48000, 0.0f);
  for (std::size_t i = 0; i < samples.size(); ++i)
    if ((i / 48000) % 2 == 1) samples[i] = 0.3f * float(std::sin(double(i) * 0.04));
  const auto takes = takesOf(folder, samples, {"s_a", "s_b"});
  auto speech = std::make_shared<StudioAudio::ScriptedSpeech>();
  speech->atOnce = 2;
  speech->lengths = {48000, 4 * 48000, 0, 0};
  speech->finishing = std::chrono::milliseconds(150);
  speech->script = {{0, {{{"Hello.", true, 1.2, 0.4}}, true, 0, 3}}};
  const VezuveVor::EpisodePackage package{folder};
  TakeHearing hearing(package, takes, "en", speech);
  const auto heardTo = [&](const char* id) {
    const auto kept = TakeHearing::kept(package, VezuveVor::EntityID{id});
    return kept ? kept->to : 0;
  };
  // Both tracks heard past their third second, on a busy machine too.
  for (int look = 0; look < 400 && (heardTo("s_a") < 3 * 48000 || heardTo("s_b") < 3 * 48000); ++look)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_GE(heardTo("s_a"), 3 * 48000);
  ASSERT_GE(heardTo("s_b"), 3 * 48000);
  {
    std::lock_guard lock(speech->finishes->lock);
    EXPECT_EQ(speech->finishes->most, 1);
  }
  const auto heard = hearing.finish({std::int64_t(samples.size()), std::int64_t(samples.size())});
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_TRUE(heard[0] && heard[1]);
}
