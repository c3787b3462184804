// What the rehearsal card reads for a rehearsal record: the part's title, else its number, and
// the length with the pace and the crutch word only when they are known.
#include "RehearsalCardLook.hpp"

#include <gtest/gtest.h>

using namespace Corvane;
using namespace Qt::StringLiterals;

TEST(RehearsalCardLook, TitleAndDetail) {
  struct Case {
    ProducerRehearsal rehearsal;
    RehearsalCardLook look;
  } cases[] = {
      {{"Cold open", 1, 13056000, 142, "um", 7}, {u"Rehearsal · Cold open"_s, u"4:32 · 142 words a minute · “um” 7 times"_s}},
      {{"", 3, 13056000, std::nullopt, std::nullopt, 0}, {u"Rehearsal · Part 3"_s, u"4:32"_s}},
      {{"Guest", 2, 480000, 95, std::nullopt, 0}, {u"Rehearsal · Guest"_s, u"0:10 · 95 words a minute"_s}},
      {{"Çay saati", 4, 178800000, std::nullopt, "şey", 2}, {u"Rehearsal · Çay saati"_s, u"1:02:05 · “şey” 2 times"_s}},
  };
  for (const auto& each : cases) EXPECT_EQ(RehearsalCardLook::of(each.rehearsal), each.look) << each.look.title.toStdString();
}
