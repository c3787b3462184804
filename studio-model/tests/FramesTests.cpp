#include <gtest/gtest.h>
#include "VezuveVor/time/Frames.hpp"

TEST(Frames, LimitIsTwoToTheFortieth) { EXPECT_EQ(VezuveVor::timeLimit, 1099511627776); }
