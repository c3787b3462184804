#include "SingleStudio.hpp"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Corvane;
using namespace Qt::StringLiterals;

TEST(SingleStudio, ASecondStartOverTheSameHomeRaisesTheFirstAndGetsNoClaim) {
  QTemporaryDir home, other;
  auto first = SingleStudio::claim(home.path());
  ASSERT_NE(first, nullptr);
  QSignalSpy raised(first.get(), &SingleStudio::raiseAsked);
  EXPECT_EQ(SingleStudio::claim(home.path() + u"/."_s), nullptr);
  EXPECT_TRUE(raised.wait(5000) || raised.count() == 1);
  EXPECT_EQ(raised.count(), 1);

  // Another library is another studio.
  auto elsewhere = SingleStudio::claim(other.path());
  EXPECT_NE(elsewhere, nullptr);

  // Once the first has gone, the next start is the studio.
  first.reset();
  EXPECT_NE(SingleStudio::claim(home.path()), nullptr);
}
