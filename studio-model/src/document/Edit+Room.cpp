#include <algorithm>

#include "VezuveVor/document/Edit.hpp"
#include "VezuveVor/document/Episode.hpp"

namespace VezuveVor {

std::expected<void, EditError> Episode::makeRoom(std::int64_t at, std::int64_t frames,
                                                 const std::map<EntityID, EntityID>& splits) {
  if (at < 0 || at > timeLimit || frames < 1 || frames > timeLimit) {
    return std::unexpected(EditError::outOfRange());
  }
  // Split the takes that run across `at`, judged on the takes as they were at the start.
  const std::vector<Take> original = takes;
  for (const auto& take : original) {
    if (take.start + take.from < at && at < take.start + take.to) {
      auto newID = splits.find(take.id);
      if (newID == splits.end()) return std::unexpected(EditError::missing());
      auto done = splitTake(take.id, at - take.start, newID->second);
      if (!done) return done;
    }
  }
  for (auto& take : takes) {
    if (take.start + take.from >= at) take.start += frames;
  }
  std::vector<Cut> moved;
  moved.reserve(cuts.size() + 1);
  for (const auto& cut : cuts) {
    if (cut.end <= at) {
      moved.push_back(cut);
    } else if (cut.start >= at) {
      moved.push_back(Cut{cut.start + frames, cut.end + frames});
    } else {
      moved.push_back(Cut{cut.start, at});
      moved.push_back(Cut{at + frames, cut.end + frames});
    }
  }
  cuts = std::move(moved);
  for (auto& mark : marks) {
    if (mark.at >= at) mark.at += frames;
  }
  auto move = [&](Anchor& anchor) {
    if (auto* raw = std::get_if<Anchor::Raw>(&anchor.value); raw && raw->frame >= at) raw->frame += frames;
  };
  for (auto& clip : clips) {
    move(clip.anchor);
    if (clip.end) move(*clip.end);
  }
  return {};
}

std::optional<Edit> Episode::placing(const Edit& edit, std::int64_t at, std::optional<Cut> over) const {
  const auto* insert = std::get_if<Edit::Insert>(&edit.value);
  if (insert == nullptr || insert->takes.empty()) return std::nullopt;
  std::int64_t d = insert->takes.front().start + insert->takes.front().from;
  std::int64_t e = insert->takes.front().start + insert->takes.front().to;
  for (const auto& take : insert->takes) {
    d = std::min(d, take.start + take.from);
    e = std::max(e, take.start + take.to);
  }
  std::vector<Take> shifted = insert->takes;
  for (auto& take : shifted) take.start += at - d;
  std::map<EntityID, EntityID> splits;
  for (const auto& take : takes) {
    if (take.start + take.from < at && at < take.start + take.to) splits.emplace(take.id, EntityID::make('k'));
  }
  std::vector<Edit> steps;
  steps.push_back(Edit::makeRoom(at, e - d, std::move(splits)));
  steps.push_back(Edit::insert(insert->sources, std::move(shifted), {}));
  if (over) steps.push_back(Edit::cut(*over));
  return Edit::batch(std::move(steps));
}

}  // namespace VezuveVor
