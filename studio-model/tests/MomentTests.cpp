/*
 * Checks which moments are reported as faulty, with the exact wording, and the fixed facts about
 * output sizes and length. A helper fills in the fields these tests do not vary, so a row shows
 * just the range, the score and the sizes.
 */
#include "VezuveVor/document/Moment.hpp"

#include <gtest/gtest.h>

namespace moment_tests {

using namespace VezuveVor;

namespace {
using S = Moment::Size;
Moment moment(std::int64_t start, std::int64_t end, std::optional<int> score, std::vector<S> sizes) {
  return Moment{EntityID{"v_1"},        start,           end, "A title", score, false, Moment::Behind::cover,
                Moment::Captions::word, std::move(sizes)};
}
}  // namespace

TEST(Moment, Problems) {
  struct Case {
    Moment moment;
    std::vector<std::string> problems;
  };
  // A range must start at 0 or later and hold at least one frame, a score may be missing or lie in
  // 0 to 100 inclusive, and sizes must be present, unrepeated and in the order vertical, square,
  // wide. The last row breaks three rules at once and expects three messages in that order, so
  // checking must go on after the first problem.
  for (const auto& [m, problems] : std::vector<Case>{
           {moment(0, 48000, 0, {S::vertical}), {}},
           {moment(0, 48000, 100, {S::vertical, S::wide}), {}},
           {moment(0, 48000, std::nullopt, {S::vertical, S::square, S::wide}), {}},
           {moment(0, 48000, -1, {S::square}), {"moment v_1 score -1"}},
           {moment(0, 48000, 101, {S::square}), {"moment v_1 score 101"}},
           {moment(10, 10, 50, {S::square}), {"moment v_1 10..<10"}},
           {moment(-1, 10, 50, {S::square}), {"moment v_1 -1..<10"}},
           {moment(0, 10, 50, {S::wide, S::vertical}),
            {"moment v_1 sizes [VezuveVor.Moment.Size.wide, VezuveVor.Moment.Size.vertical]"}},
           {moment(0, 10, 50, {S::vertical, S::vertical}),
            {"moment v_1 sizes [VezuveVor.Moment.Size.vertical, VezuveVor.Moment.Size.vertical]"}},
           {moment(0, 10, 50, {}), {"moment v_1 sizes []"}},
           {moment(20, 10, 200, {}), {"moment v_1 20..<10", "moment v_1 score 200", "moment v_1 sizes []"}}}) {
    EXPECT_EQ(m.problems(), problems) << m.start << " " << m.end;
  }
}

TEST(Moment, SizesAndOrigin) {
  struct Case {
    S size;
    int width, height;
  };
  for (auto [size, w, h] :
       std::vector<Case>{{S::vertical, 1080, 1920}, {S::square, 1080, 1080}, {S::wide, 1920, 1080}}) {
    EXPECT_EQ(width(size), w);
    EXPECT_EQ(height(size), h);
  }
  // Three minutes at 48000 frames a second, 8640000 frames.
  EXPECT_EQ(Moment::longest, 180 * 48000);
  EXPECT_TRUE(moment(0, 1, std::nullopt, {}).fromSentence());
  // A score of 0 is still a score; what counts is whether one is present, not its value.
  EXPECT_FALSE(moment(0, 1, 0, {}).fromSentence());
}

}  // namespace moment_tests
