// What a take heard while it records keeps beside it: read back as written, and a damaged or
// foreign file is not taken for words (recovery then hears nothing of it rather than wrong words).
#include <gtest/gtest.h>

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
