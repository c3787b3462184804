#include <gtest/gtest.h>
#include "VezuveVor/Frames.hpp"

TEST(Frames, LimitIsTwoToTheFortieth) { EXPECT_EQ(VezuveVor::timeLimit, 1099511627776); }
