/*
 * Tables the rule for when a recording begins a new part of an episode: the first new take must
 * carry a part that no existing take has, and an existing take must already have a part.
 */
#include "ShowMusic.hpp"

#include <gtest/gtest.h>

using VezuveVor::EntityID;
using VezuveVor::Take;

namespace {

// Only the id and the part vary between takes; a nullopt part leaves the take without one.
Take take(const char* id, std::optional<const char*> part) {
  return {EntityID{id},
          EntityID{"s_1"},
          EntityID{"t_1"},
          0,
          0,
          4800,
          part ? std::optional<EntityID>(EntityID{*part}) : std::nullopt};
}

}  // namespace

TEST(ShowMusic, BeginsPart) {
  struct Row {
    const char* name;
    std::vector<Take> existing;
    std::vector<Take> fresh;
    std::optional<const char*> begins;
  };
  // In the second row p_b is not among the existing parts {p_a}, so k_b is returned; k_c opens a
  // part too but comes later. In the fourth, k_b is passed over because k_x comes first and has no
  // part.
  const Row rows[] = {
      {"first recording, with a part", {}, {take("k_new", "p_a")}, std::nullopt},
      {"part B after part A", {take("k_a", "p_a")}, {take("k_b", "p_b"), take("k_c", "p_c")}, "k_b"},
      {"part B again", {take("k_a", "p_a"), take("k_b", "p_b")}, {take("k_b2", "p_b")}, std::nullopt},
      {"first new take without a part",
       {take("k_a", "p_a")},
       {take("k_x", std::nullopt), take("k_b", "p_b")},
       std::nullopt},
      {"existing takes without parts", {take("k_a", std::nullopt)}, {take("k_b", "p_b")}, std::nullopt},
      {"nothing new", {take("k_a", "p_a")}, {}, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto episode = VezuveVor::Episode::init(EntityID{"e_1"}, "", 0, {});
    // The episode holds just the earlier takes. The fresh ones are passed separately, or their own
    // parts would count as existing.
    episode.takes = row.existing;
    const auto found = Corvane::ShowMusic::beginsPart(row.fresh, episode);
    if (row.begins) {
      ASSERT_TRUE(found);
      EXPECT_EQ(found->id.value, *row.begins);
      EXPECT_EQ(*found, row.fresh.front());
    } else {
      EXPECT_FALSE(found);
    }
  }
}
