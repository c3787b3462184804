#include "VezuveVor/document/Edit.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/document/Resolver.hpp"
#include "VezuveVor/time/TimeMap.hpp"

namespace VezuveVor {

namespace {

using Failure = std::unexpected<EditError>;

bool overlaps(std::int64_t aStart, std::int64_t aEnd, std::int64_t bStart, std::int64_t bEnd) {
  return aStart < aEnd && bStart < bEnd && aStart < bEnd && bStart < aEnd;
}

// A voice anchor on one of the removed takes becomes a raw anchor where it sounded.
void unbind(Anchor& anchor, const std::unordered_map<EntityID, std::int64_t>& removedStarts) {
  const Anchor::Voice* voice = anchor.asVoice();
  if (voice == nullptr) return;
  auto it = removedStarts.find(voice->take);
  if (it == removedStarts.end()) return;
  anchor = Anchor::raw(voice->frame + it->second, voice->offset);
}

void removeTakes(Episode& episode, const std::unordered_set<EntityID>& ids) {
  if (ids.empty()) return;
  std::unordered_map<EntityID, std::int64_t> starts;
  for (const auto& take : episode.takes) {
    // The first take with the id is the one the edit names; its start is noted once.
    if (ids.contains(take.id)) starts.emplace(take.id, take.start);
  }
  for (auto& clip : episode.clips) {
    unbind(clip.anchor, starts);
    if (clip.end) unbind(*clip.end, starts);
  }
  std::erase_if(episode.takes, [&](const Take& take) { return ids.contains(take.id); });
}

// The length of a clip on the edited time line.
std::int64_t clipSpanLength(const Episode& episode, const Clip& clip) {
  if (clip.end) {
    Resolver resolve(episode);
    return std::max<std::int64_t>(0, resolve(*clip.end) - resolve(clip.anchor));
  }
  if (clip.loop && clip.length) return *clip.length;
  return clip.sourceLength;
}

std::expected<void, EditError> splitClip(Episode& episode, const EntityID& id, std::int64_t at, const EntityID& newID) {
  auto found = std::ranges::find(episode.clips, id, &Clip::id);
  if (found == episode.clips.end()) return Failure(EditError::missing());
  const Clip clip = *found;
  const std::int64_t L = clip.loop ? clipSpanLength(episode, clip) : clip.sourceLength;
  if (!(0 < at && at < L)) return Failure(EditError::outOfRange());

  Clip first = clip;
  Clip second = clip;
  second.id = newID;
  if (!clip.loop) {
    first.sourceLength = at;
    second.sourceStart = clip.sourceStart + at;
    second.sourceLength = clip.sourceLength - at;
  } else {
    first.end.reset();
    first.length = at;
    if (!clip.end) second.length = L - at;
    // The stored rules keep a looping clip's sourceLength above 0; a zero length would leave
    // nothing to wrap, so the phase then stays as it was.
    if (clip.sourceLength > 0) {
      std::int64_t phase = (clip.phase.value_or(0) + at) % clip.sourceLength;
      if (phase < 0) phase += clip.sourceLength;
      second.phase = phase == 0 ? std::nullopt : std::optional<std::int64_t>(phase);
    }
  }
  second.anchor = clip.anchor.shifted(at);

  const Fade& in = clip.fadeIn;
  if (at < in.length) {
    first.fadeIn = Fade{at, in.curve, in.before, in.after + (in.length - at)};
    second.fadeIn = Fade{in.length - at, in.curve, in.before + at, in.after};
  } else {
    second.fadeIn = Fade::none;
  }
  const Fade& out = clip.fadeOut;
  const std::int64_t s = L - out.length;
  if (s < at) {
    first.fadeOut = Fade{at - s, out.curve, out.before, out.after + (L - at)};
    second.fadeOut = Fade{L - at, out.curve, out.before + (at - s), out.after};
  } else {
    first.fadeOut = Fade::none;
  }
  auto [before, after] = split(clip.points, at);
  first.points = std::move(before);
  second.points = std::move(after);

  auto index = found - episode.clips.begin();
  episode.clips[static_cast<std::size_t>(index)] = std::move(first);
  episode.clips.insert(episode.clips.begin() + index + 1, std::move(second));
  return {};
}

// Moves the take's own cuts along when setTake moves the take by `d` frames.
void carryCuts(Episode& episode, const Take& old, std::int64_t d) {
  // The own cuts are judged on the episode in which the moved take already stands; the take
  // itself is left out of the other takes by its id.
  std::vector<Cut> own = episode.cutsOnlyIn(old);
  if (own.empty()) return;
  std::vector<Cut> cuts;
  for (const auto& cut : episode.cuts) {
    bool isOwn = std::ranges::any_of(own, [&](const Cut& o) { return o.start == cut.start && o.end == cut.end; });
    if (!isOwn) cuts.push_back(cut);
  }
  for (const auto& cut : own) cuts = adding(cuts, Cut{cut.start + d, cut.end + d});
  episode.cuts = std::move(cuts);
}

std::expected<void, EditError> perform(Episode& e, const Edit& edit);

struct Performer {
  Episode& e;

  std::expected<void, EditError> operator()(const Edit::Rename& x) const {
    e.title = x.title;
    return {};
  }
  std::expected<void, EditError> operator()(const Edit::Insert& x) const {
    e.sources.insert(e.sources.end(), x.sources.begin(), x.sources.end());
    e.takes.insert(e.takes.end(), x.takes.begin(), x.takes.end());
    e.clips.insert(e.clips.end(), x.clips.begin(), x.clips.end());
    return {};
  }
  std::expected<void, EditError> operator()(const Edit::SetTake& x) const {
    Take* take = e.take(x.take.id);
    if (take == nullptr) return Failure(EditError::missing());
    const Take old = *take;
    *take = x.take;
    if (x.take.start != old.start) carryCuts(e, old, x.take.start - old.start);
    return {};
  }
  std::expected<void, EditError> operator()(const Edit::SetClip& x) const {
    Clip* clip = e.clip(x.clip.id);
    if (clip == nullptr) return Failure(EditError::missing());
    *clip = x.clip;
    return {};
  }
  std::expected<void, EditError> operator()(const Edit::Remove& x) const {
    for (const auto& id : x.takes) {
      if (e.take(id) == nullptr) return Failure(EditError::missing());
    }
    for (const auto& id : x.clips) {
      if (e.clip(id) == nullptr) return Failure(EditError::missing());
    }
    removeTakes(e, std::unordered_set<EntityID>(x.takes.begin(), x.takes.end()));
    std::unordered_set<EntityID> clips(x.clips.begin(), x.clips.end());
    std::erase_if(e.clips, [&](const Clip& clip) { return clips.contains(clip.id); });
    return {};
  }
  std::expected<void, EditError> operator()(const Edit::SplitTake& x) const {
    return e.splitTake(x.take, x.at, x.newID);
  }
  std::expected<void, EditError> operator()(const Edit::SplitClip& x) const {
    return splitClip(e, x.clip, x.at, x.newID);
  }
  std::expected<void, EditError> operator()(const Edit::MakeRoom& x) const {
    return e.makeRoom(x.at, x.frames, x.splits);
  }
  std::expected<void, EditError> operator()(const Edit::AddCut& x) const {
    if (x.cut.start < 0 || x.cut.start >= x.cut.end) return Failure(EditError::outOfRange());
    e.cuts = adding(e.cuts, x.cut);
    return {};
  }
  std::expected<void, EditError> operator()(const Edit::Uncut& x) const {
    if (x.cut.start < 0 || x.cut.start >= x.cut.end) return Failure(EditError::outOfRange());
    e.cuts = removing(e.cuts, x.cut);
    return {};
  }
  std::expected<void, EditError> operator()(const Edit::SetTrack& x) const {
    Track* track = e.track(x.track.id);
    if (track == nullptr) return Failure(EditError::missing());
    if (track->kind != x.track.kind) return Failure(EditError::trackKindChanged());
    *track = x.track;
    return {};
  }
  std::expected<void, EditError> operator()(const Edit::InsertTrack& x) const {
    if (x.at < 0 || x.at > static_cast<std::int64_t>(e.tracks.size())) return Failure(EditError::outOfRange());
    e.tracks.insert(e.tracks.begin() + x.at, x.track);
    return {};
  }
  std::expected<void, EditError> operator()(const Edit::RemoveTrack& x) const {
    if (e.track(x.track) == nullptr) return Failure(EditError::missing());
    std::unordered_set<EntityID> takes;
    for (const auto& take : e.takes) {
      if (take.track == x.track) takes.insert(take.id);
    }
    removeTakes(e, takes);
    std::erase_if(e.clips, [&](const Clip& clip) { return clip.track == x.track; });
    std::erase_if(e.tracks, [&](const Track& track) { return track.id == x.track; });
    if (e.sound) std::erase_if(e.sound->voices, [&](const StudioSound::Voice& v) { return v.track == x.track; });
    return {};
  }
  std::expected<void, EditError> operator()(const Edit::SetRundown& x) const {
    e.rundown = x.rundown;
    std::unordered_set<EntityID> parts;
    for (const auto& part : e.rundown.parts) parts.insert(part.id);
    for (auto& take : e.takes) {
      if (take.part && !parts.contains(*take.part)) take.part.reset();
    }
    return {};
  }
  std::expected<void, EditError> operator()(const Edit::AddMark& x) const {
    auto later = std::ranges::find_if(e.marks, [&](const Mark& m) { return m.at > x.mark.at; });
    e.marks.insert(later, x.mark);
    return {};
  }
  std::expected<void, EditError> operator()(const Edit::Unmark& x) const {
    auto found = std::ranges::find(e.marks, x.mark, &Mark::id);
    if (found == e.marks.end()) return Failure(EditError::missing());
    e.marks.erase(found);
    return {};
  }
  std::expected<void, EditError> operator()(const Edit::SetLanguage& x) const {
    e.language = x.language;
    return {};
  }
  std::expected<void, EditError> operator()(const Edit::SetSound& x) const {
    e.sound = x.sound;
    return {};
  }
  std::expected<void, EditError> operator()(const Edit::SetPackaging& x) const {
    e.packaging = x.packaging;
    return {};
  }
  std::expected<void, EditError> operator()(const Edit::SetMoments& x) const {
    e.moments = x.moments;
    return {};
  }
  std::expected<void, EditError> operator()(const Edit::SetRelease& x) const {
    e.release = x.release;
    return {};
  }
  std::expected<void, EditError> operator()(const Edit::SetResearch& x) const {
    e.research = x.research;
    return {};
  }
  std::expected<void, EditError> operator()(const Edit::SetScene& x) const {
    e.scene = x.scene;
    return {};
  }
  std::expected<void, EditError> operator()(const Edit::Batch& x) const {
    for (const auto& inner : x.edits) {
      auto done = perform(e, inner);
      if (!done) return done;
    }
    return {};
  }
};

std::expected<void, EditError> perform(Episode& e, const Edit& edit) { return std::visit(Performer{e}, edit.value); }

}  // namespace

std::expected<Episode, EditError> Episode::applying(const Edit& edit) const {
  Episode copy = *this;
  auto done = perform(copy, edit);
  if (!done) return std::unexpected(done.error());
  if (copy == *this) return std::unexpected(EditError::nothingChanged());
  auto found = copy.problems();
  if (!found.empty()) return std::unexpected(EditError::breaksRule(std::move(found.front())));
  return copy;
}

std::expected<void, EditError> Episode::splitTake(const EntityID& id, std::int64_t at, const EntityID& newID) {
  auto found = std::ranges::find(takes, id, &Take::id);
  if (found == takes.end()) return Failure(EditError::missing());
  if (!(found->from < at && at < found->to)) return Failure(EditError::outOfRange());
  Take second = *found;
  second.id = newID;
  second.from = at;
  found->to = at;
  takes.insert(found + 1, std::move(second));
  auto follow = [&](std::optional<Anchor>& anchor) {
    if (!anchor) return;
    if (const Anchor::Voice* voice = anchor->asVoice(); voice && voice->take == id && voice->frame >= at) {
      anchor = Anchor::voice(newID, voice->frame, voice->word, voice->offset);
    }
  };
  for (auto& clip : clips) {
    std::optional<Anchor> start = clip.anchor;
    follow(start);
    clip.anchor = *start;
    follow(clip.end);
  }
  return {};
}

std::vector<Cut> Episode::cutsOnlyIn(const Take& take) const {
  const std::int64_t spanStart = take.start + take.from;
  const std::int64_t spanEnd = take.start + take.to;
  std::vector<Cut> result;
  for (const auto& cut : cuts) {
    if (cut.start < spanStart || cut.end > spanEnd) continue;
    bool shared = std::ranges::any_of(takes, [&](const Take& other) {
      return other.id != take.id && overlaps(cut.start, cut.end, other.start + other.from, other.start + other.to);
    });
    if (!shared) result.push_back(cut);
  }
  return result;
}

}  // namespace VezuveVor
