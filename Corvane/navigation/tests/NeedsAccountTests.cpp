// The sentence where a hosted job needs an account says what needs it, with and without a hosted
// service in this copy.
#include "Navigation.hpp"

#include <gtest/gtest.h>

using namespace Corvane;
using namespace Qt::StringLiterals;

TEST(NeedsAccount, TheSentenceSaysWhatNeedsTheAccount) {
  EXPECT_EQ(Navigation::needsAccountText(u"Rebuilding your voice in the cloud"_s, true),
            u"Rebuilding your voice in the cloud needs a Corvane account: sign in to use it."_s);
  EXPECT_EQ(Navigation::needsAccountText(u"Generating cover art"_s, false),
            u"Generating cover art needs a Corvane account, and this copy of Corvane has no hosted service set up."_s);
  // A place that names nothing keeps the general sentence.
  EXPECT_EQ(Navigation::needsAccountText({}, true), u"This needs a Corvane account: sign in to use it."_s);
  EXPECT_EQ(Navigation::needsAccountText({}, false),
            u"This needs a Corvane account, and this copy of Corvane has no hosted service set up."_s);
}
