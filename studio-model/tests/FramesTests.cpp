/*
 * Pins timeLimit as a written number, so changing the constant fails here.
 */
#include <gtest/gtest.h>
#include "VezuveVor/time/Frames.hpp"

namespace frames_tests {

TEST(Frames, LimitIsTwoToTheFortieth) { EXPECT_EQ(VezuveVor::timeLimit, 1099511627776); }

}  // namespace frames_tests
