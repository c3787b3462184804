// What a take heard while it records keeps beside it: read back as written, and a damaged or
// foreign file is not taken for words (recovery then hears nothing of it rather than wrong words),
// and forgetting it once the transcript is stored leaves nothing of it behind.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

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
  const auto folder = std::filesystem::path(::testing::TempDir()) / "forget.corvane";
  std::filesystem::remove_all(folder);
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
