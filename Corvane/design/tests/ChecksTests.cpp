#include "Checks.hpp"

#include <gtest/gtest.h>

using namespace Corvane;

TEST(Checks, EmailPlausibility) {
  struct Case {
    const char16_t* text;
    bool passes;
  };
  const Case cases[] = {
      {u"a@b.co", true},
      {u"a@b.c", false},      // last label one character
      {u"a@bco", false},      // no dot in the domain
      {u"@b.co", false},      // empty local part
      {u"a@@b.co", false},    // two at signs side by side
      {u"a@b@c.co", false},   // two at signs apart
      {u"a@b..co", false},    // empty label
      {u"a@.b.co", false},    // dot right after the at sign
      {u"a@b.co.", false},    // dot at the end
      {u"  a@b.co\n", true},  // white space around is ignored
      {u"\ta@b.co ", true},
      {u"a b@c.co", false},      // space inside
      {u"a@b.c\u00A0o", false},  // other white space inside
      {u"a@b.co\nx", false},     // line break inside
      {u"first.last+tag@x.org", true},
      {u"!#$%@x.io", true},
      {u"a@b.e\u0301e", true},  // two perceived characters
      {u"a@b.e\u0301", false},  // one perceived character of two code points
      {u"", false},
      {u"   ", false},
      {u"ab.co", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Checks::isEmail(QString::fromUtf16(c.text)), c.passes) << QString::fromUtf16(c.text).toStdString();
}
