// The edit stage's operations on what is selected: split, duplicate, remove or cut, the level
// with its held preview, fades and loop. Each commits one edit as one undo step.
#include "EditData.hpp"

#include "EditTexts.hpp"
#include "OpenEpisode.hpp"

#include "VezuveVor/base/Levels.hpp"
#include "VezuveVor/timeline/Gesture.hpp"

#include <algorithm>
#include <cmath>

namespace Corvane {

using VezuveVor::Clip;
using VezuveVor::ClipSpan;
using VezuveVor::Edit;
using VezuveVor::EntityID;
using VezuveVor::Fade;
using VezuveVor::Placement;

namespace {

// A fade of the given length, straight, wholly inside the clip.
Fade linear(std::int64_t length) { return Fade{length, VezuveVor::Curve::linear, 0, 0}; }

}  // namespace

// Splits the clip or take under the playhead and reports a problem when it isn't clear which one
// is meant.
void EditData::split() {
  const std::int64_t at = episode_->player()->position();
  const std::vector<Placement> all = VezuveVor::placements(current());
  // Both edges are excluded, since a split there would leave an empty piece. The pointers refer
  // into the list above, which must stay unchanged while they are used.
  std::vector<const Placement*> under;
  for (const Placement& placement : all)
    if (placement.start < at && placement.end() > at) under.push_back(&placement);

  const Placement* chosen = nullptr;
  const auto selected = selection();
  // A selected item must itself be under the playhead; another one there isn't split in its place.
  // Without a selected item the choice has to be the only one.
  if (const auto* item = selected ? selected->asItem() : nullptr) {
    const auto found = std::find_if(under.begin(), under.end(), [&](const Placement* p) { return p->item == *item; });
    if (found != under.end()) chosen = *found;
  } else if (under.size() == 1) {
    chosen = under.front();
  }
  if (!chosen) {
    setProblem(EditTexts::nothingToSplit);
    return;
  }
  // A clip is split by the distance from its start, a take by the position in its source: with the
  // playhead 12000 into a take whose source starts at 1000, that is 13000.
  const std::int64_t offset = at - chosen->start;
  const Edit edit = chosen->item.kind == Placement::Item::Kind::clip
                        ? Edit::splitClip(chosen->item.id, offset, EntityID::make('c'))
                        : Edit::splitTake(chosen->item.id, chosen->sourceStart + offset, EntityID::make('k'));
  commit(edit, Change::split);
}

void EditData::duplicate() {
  const auto clip = selectedClip();
  if (!clip) return;
  const ClipSpan span = VezuveVor::span(current(), *clip);
  std::int64_t at = span.start + span.length;
  std::vector<ClipSpan> others;
  for (const Clip& other : current().clips)
    if (other.track == clip->track && other.id != clip->id) others.push_back(VezuveVor::span(current(), other));
  // The search below passes over the others once, so they must be in order of start. For a clip
  // from 0 to 100 with others at 120 to 200 and at 350, the copy moves from 100 to 200 and fits
  // there.
  std::stable_sort(others.begin(), others.end(), [](const ClipSpan& a, const ClipSpan& b) { return a.start < b.start; });
  // The first place after the clip with room for a copy of its length.
  for (const ClipSpan& other : others)
    if (other.start < at + span.length) at = std::max(at, other.start + other.length);

  Clip copy = *clip;
  copy.id = EntityID::make('c');
  copy.anchor = anchor(at);
  // A clip tied to an end point would stretch or shrink when moved, so the copy gets the present
  // length instead.
  if (clip->end) {
    copy.end = std::nullopt;
    copy.length = span.length;
  }
  if (!commit(Edit::insert({}, {}, {copy}), Change::duplicate)) return;
  setSelection(TimelineSelection::item(Placement::Item::clip(copy.id)));
  redraw();
}

void EditData::remove() {
  const auto selected = selection();
  if (!selected) return;
  bool committed = false;
  if (const auto* range = selected->asRange()) {
    const auto cut = VezuveVor::cut(current(), range->start, range->end);
    if (!cut) return;
    committed = commit(Edit::cut(*cut), Change::cut);
  } else {
    // A selection that is no range is taken to be an item. Unlike a cut, this removes just that
    // item by its id.
    const auto& item = *selected->asItem();
    const bool take = item.kind == Placement::Item::Kind::take;
    committed = commit(take ? Edit::remove({item.id}, {}) : Edit::remove({}, {item.id}), Change::remove);
  }
  if (!committed) return;
  // Cleared only after the commit, so a refused removal keeps its selection.
  setSelection(std::nullopt);
  redraw();
}

int EditData::level() const {
  // While a level is held it is shown instead of the clip's own, which doesn't change until the
  // release.
  if (holdingLevel_) return *holdingLevel_;
  const auto clip = selectedClip();
  if (!clip) return 100;
  // Clamped before rounding, so the conversion to an integer is always in range.
  const double percent = std::clamp(VezuveVor::gain(clip->level) * 100, 0.0, 100.0);
  return int(std::lround(percent));
}

std::optional<Edit> EditData::levelEdit(int level) const {
  auto clip = selectedClip();
  if (!clip) return std::nullopt;
  // Zero has no finite level in decibels, so anything below 1 becomes the fixed value for silence.
  const int millibels = level < 1 ? VezuveVor::silenceMillibels : VezuveVor::millibels(level / 100.0);
  if (millibels == clip->level) return std::nullopt;
  clip->level = millibels;
  return Edit::setClip(std::move(*clip));
}

// Shows the level in a preview of the episode without committing, so a whole drag can end as one
// undo step. Back at the clip's own level there is no edit, and the earlier preview is withdrawn.
void EditData::holdLevel(int level) {
  setHoldingLevel(level);
  const auto edit = levelEdit(level);
  if (!edit) {
    episode_->preview(std::nullopt);
    return;
  }
  auto edited = current().applying(*edit);
  episode_->preview(edited ? std::optional(std::move(*edited)) : std::nullopt);
}

void EditData::releaseLevel() {
  if (!holdingLevel_) return;
  // Read before the hold is cleared, as the edit below still needs it.
  const int held = *holdingLevel_;
  setHoldingLevel(std::nullopt);
  const auto edit = levelEdit(held);
  if (!edit) {
    episode_->preview(std::nullopt);
    return;
  }
  commit(*edit, Change::level);
}

void EditData::toggleFades() {
  auto clip = selectedClip();
  if (!clip) return;
  // One fade is enough to count as faded, so the first toggle then removes both.
  if (clip->fadeIn.length > 0 || clip->fadeOut.length > 0) {
    clip->fadeIn = Fade::none;
    clip->fadeOut = Fade::none;
  } else {
    const std::int64_t length = VezuveVor::span(current(), *clip).length;
    if (selectedTrackKind() == VezuveVor::Track::Kind::music) {
      // A third and a half of the length can't overlap. Music 180000 long gets 60000 in and 90000
      // out, both below their limits.
      clip->fadeIn = linear(std::min<std::int64_t>(length / 3, 72000));
      clip->fadeOut = linear(std::min<std::int64_t>(length / 2, 144000));
    } else {
      clip->fadeIn = linear(0);
      clip->fadeOut = linear(std::min<std::int64_t>(length / 2, 38400));
    }
  }
  commit(Edit::setClip(std::move(*clip)), Change::fade);
}

// A looping clip gets either an end or a length, never both, so each branch clears the one it
// doesn't set.
void EditData::toggleLoop() {
  auto clip = selectedClip();
  if (!clip) return;
  if (clip->loop) {
    clip->loop = false;
    clip->end = std::nullopt;
    clip->length = std::nullopt;
    // A phase belongs to a loop: kept, the episode's rules would refuse the change.
    clip->phase = std::nullopt;
  } else {
    clip->loop = true;
    clip->length = std::nullopt;
    const std::int64_t start = VezuveVor::span(current(), *clip).start;
    // The loop runs to the end of the voices if it starts more than 480 before it; otherwise it
    // begins with one pass of its source.
    if (!current().takes.empty() && start + 480 < voiceEnd())
      clip->end = VezuveVor::Anchor::end(0);
    else
      clip->length = clip->sourceLength;
  }
  commit(Edit::setClip(std::move(*clip)), Change::loop);
}

}  // namespace Corvane
