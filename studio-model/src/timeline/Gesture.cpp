/*
 * Turns a finished drag on the timeline into at most one edit of the episode. The function edit()
 * looks up the dragged take or clip and hands it to the builder for that gesture, which changes a
 * copy and compares it with the original. Drag distances are in edited frames, while takes are
 * stored in raw frames and clips by anchors, so the builders map to edited time, add the distance
 * and map back. An empty result means that there is nothing to apply: the item is gone, or nothing
 * has changed. The episode itself is only read.
 */
#include <algorithm>

#include "VezuveVor/document/Edit.hpp"
#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/timeline/Gesture.hpp"
#include "VezuveVor/timeline/Placement.hpp"
#include "VezuveVor/document/Resolver.hpp"

namespace VezuveVor {

namespace {

using Item = Placement::Item;

// What the gesture builders need of the episode: the full time map, the clip spans and the
// latest edited end of any take.
struct Drag {
  // Held by reference, so a Drag must not outlive its episode.
  const Episode& episode;
  Resolver resolve;

  explicit Drag(const Episode& episode) : episode(episode), resolve(episode) {}

  const TimeMap& map() const { return resolve.map(); }

  ClipSpan span(const Clip& clip) const { return ClipSpan::of(clip, resolve); }

  // The anchor for a clip's start at edited frame f: an end anchor stays one; otherwise a raw
  // anchor when there are takes to hold it, else one counted from the episode's start.
  Anchor anchorFor(const Anchor& current, std::int64_t f) const {
    // Counted from the voice's end, so the offset is negative for a clip that starts before it.
    if (current.kind() == Anchor::Kind::end) return Anchor::end(f - resolve.end());
    if (!episode.takes.empty()) return Anchor::raw(map().raw(f), 0);
    return Anchor::start(f);
  }

  // The anchor for a clip's end at edited frame f: past the voice's end it follows the end.
  Anchor endAnchorFor(const Anchor& current, std::int64_t f) const {
    if (episode.takes.empty()) return anchorFor(current, f);
    if (f < resolve.end()) return Anchor::raw(map().raw(f), 0);
    return Anchor::end(f - resolve.end());
  }
};

// Only declared here: the two specializations below are the supported types, and both give no edit
// when the copy equals the original.
template <class T>
std::optional<Edit> changed(const T& before, const T& after);

template <>
std::optional<Edit> changed(const Take& before, const Take& after) {
  if (after == before) return std::nullopt;
  return Edit::setTake(after);
}

template <>
std::optional<Edit> changed(const Clip& before, const Clip& after) {
  if (after == before) return std::nullopt;
  return Edit::setClip(after);
}

// The distance is added in edited time, so the take jumps over cuts made elsewhere. With such a
// cut at [100, 150), a take starting at 90 and moved by 20 goes to edited 110, which is raw 160.
std::optional<Edit> moveTake(const Episode& episode, const Take& take, std::int64_t by,
                             const std::optional<EntityID>& to) {
  Take moved = take;
  if (by != 0) {
    // The take's own cuts travel with it when the edit is applied, so they do not count here.
    std::vector<Cut> own = episode.cutsOnlyIn(take);
    std::vector<Cut> others;
    for (const Cut& cut : episode.cuts)
      if (std::ranges::find(own, cut) == own.end()) others.push_back(cut);
    TimeMap map(std::move(others));
    std::int64_t edited = std::max<std::int64_t>(map.edited(take.start + take.from) + by, 0);
    // The mapped frame is the first one played, so the part trimmed off the front is subtracted to
    // get the take's own start.
    moved.start = map.raw(edited) - take.from;
  }
  if (to) {
    const Track* track = episode.track(*to);
    // Takes stay on voice tracks. An unknown or unsuitable target is ignored, but the move in time
    // still counts.
    if (track && track->kind == Track::Kind::voice) moved.track = *to;
  }
  return changed(take, moved);
}

std::optional<Edit> moveClip(const Episode& episode, const Clip& clip, std::int64_t by,
                             const std::optional<EntityID>& to) {
  Drag drag(episode);
  ClipSpan span = drag.span(clip);
  std::int64_t start = std::max<std::int64_t>(span.start + by, 0);
  Clip moved = clip;
  moved.anchor = drag.anchorFor(clip.anchor, start);
  // The end anchor is rebuilt from the new start and the old length, otherwise moving the clip
  // would stretch it.
  if (clip.end) moved.end = drag.endAnchorFor(*clip.end, start + span.length);
  if (to) {
    const Track* track = episode.track(*to);
    // The reverse of the rule for takes: a clip never moves to a voice track.
    if (track && track->kind != Track::Kind::voice) moved.track = *to;
  }
  return changed(clip, moved);
}

std::optional<Edit> trimTakeStart(const Episode& episode, const Take& take, std::int64_t by) {
  if (by == 0) return std::nullopt;
  const TimeMap map(episode.cuts);
  std::int64_t edited = std::max<std::int64_t>(map.edited(take.start + take.from) + by, 0);
  Take trimmed = take;
  // The new start may go back to the source's first frame and forward until the shortest allowed
  // take is left.
  trimmed.from = std::min(std::max<std::int64_t>(map.raw(edited) - take.start, 0), take.to - Episode::shortest);
  return changed(take, trimmed);
}

std::optional<Edit> trimTakeEnd(const Episode& episode, const Take& take, std::int64_t by) {
  if (by == 0) return std::nullopt;
  const Source* source = episode.source(take.source);
  if (!source) return std::nullopt;
  const TimeMap map(episode.cuts);
  std::int64_t edited = std::max<std::int64_t>(map.edited(take.start + take.to) + by, 0);
  Take trimmed = take;
  // The upper limit is applied last, so the take never plays past the end of its source.
  trimmed.to = std::min(std::max(map.raw(edited) - take.start, take.from + Episode::shortest), source->frames);
  return changed(take, trimmed);
}

std::optional<Edit> trimClipStart(const Episode& episode, const Clip& clip, std::int64_t by) {
  // Every clip of a valid episode plays at least one source frame; the phase arithmetic
  // below divides by the length.
  if (clip.sourceLength <= 0) return std::nullopt;
  Drag drag(episode);
  auto [s, length] = drag.span(clip);
  // Keeps the clip from starting before edited frame 0.
  std::int64_t d = std::max(by, -s);
  Clip trimmed = clip;
  std::int64_t t = 0;
  if (clip.loop) {
    // From here t is the distance really applied: positive shortens the clip and negative
    // lengthens it.
    t = std::min(d, length - Episode::shortest);
    // With an end anchor the length follows from the two anchors, so only a stored length needs
    // changing.
    if (!clip.end) trimmed.length = length - t;
    std::int64_t n = clip.sourceLength;
    // Moves the loop's entry point along with the start, so that the rest sounds at the same time
    // as before. The added n keeps the remainder from going negative: phase 10, t -30 and n 100
    // give 80.
    std::int64_t phase = (clip.phase.value_or(0) + t % n + n) % n;
    // Zero is stored as no phase, so a clip without one still compares equal after a full turn.
    trimmed.phase = phase == 0 ? std::nullopt : std::optional<std::int64_t>(phase);
  } else {
    // Without a loop, the start can only be pulled out over source frames that exist.
    d = std::max(d, -clip.sourceStart);
    t = std::min(d, clip.sourceLength - Episode::shortest);
    trimmed.sourceStart += t;
    trimmed.sourceLength -= t;
  }
  trimmed.anchor = drag.anchorFor(clip.anchor, s + t);

  if (t >= 1) {
    trimmed.points = split(clip.points, t).second;
  } else {
    // Point offsets count from the clip's start, so they shift the other way to stay at the same
    // moment.
    for (LevelPoint& point : trimmed.points) point.offset -= t;
  }

  if (t < 0) {
    // The start is pulled outwards: hidden parts of the fades before the clip come back.
    for (Fade* fade : {&trimmed.fadeIn, &trimmed.fadeOut}) {
      // Only what was hidden can return: with t -30 and 20 frames hidden before, the fade grows by
      // 20.
      std::int64_t back = std::min(-t, fade->before);
      fade->length += back;
      fade->before -= back;
    }
  }
  std::int64_t remaining = length - t;
  // Both fades must fit in what remains. The fade-in is served first here, and the fade-out gets
  // the rest.
  trimmed.fadeIn.length = std::min(trimmed.fadeIn.length, remaining);
  trimmed.fadeOut.length = std::min(trimmed.fadeOut.length, remaining - trimmed.fadeIn.length);
  return changed(clip, trimmed);
}

std::optional<Edit> trimClipEnd(const Episode& episode, const Clip& clip, std::int64_t by) {
  const Source* source = episode.source(clip.source);
  if (!source) return std::nullopt;
  Drag drag(episode);
  auto [s, length] = drag.span(clip);
  Clip trimmed = clip;
  std::int64_t n = 0;
  if (clip.loop) {
    n = std::max(length + by, Episode::shortest);
    if (clip.end)
      trimmed.end = drag.endAnchorFor(*clip.end, s + n);
    else
      trimmed.length = n;
  } else {
    // The source's last frame is the outer limit of a clip that does not loop.
    n = std::min(std::max(clip.sourceLength + by, Episode::shortest), source->frames - clip.sourceStart);
    trimmed.sourceLength = n;
  }
  if (n > length) {
    // The end is pulled outwards: hidden parts of the fades after the clip come back.
    for (Fade* fade : {&trimmed.fadeIn, &trimmed.fadeOut}) {
      std::int64_t back = std::min(n - length, fade->after);
      fade->length += back;
      fade->after -= back;
    }
  }
  // The other way round from a trim at the start: the fade-out is served first, and the fade-in
  // gives way.
  trimmed.fadeOut.length = std::min(trimmed.fadeOut.length, n);
  trimmed.fadeIn.length = std::min(trimmed.fadeIn.length, n - trimmed.fadeOut.length);
  return changed(clip, trimmed);
}

std::optional<Edit> setFade(const Episode& episode, const Clip& clip, std::int64_t length, bool in) {
  std::int64_t span = Drag(episode).span(clip).length;
  Clip faded = clip;
  Fade& fade = in ? faded.fadeIn : faded.fadeOut;
  const Fade& other = in ? clip.fadeOut : clip.fadeIn;
  // A fade may use only the room the other one leaves; if the other fills the clip, the result is
  // 0.
  fade.length = std::max<std::int64_t>(std::min(length, span - other.length), 0);
  // A fade set by hand is complete again, so no part of it stays hidden outside the clip.
  fade.before = 0;
  fade.after = 0;
  return changed(clip, faded);
}

}  // namespace

// Each gesture type picks its builder at compile time. Moves and trims work on takes and clips,
// fades on clips alone. The last branch takes every type not named before it, so a new gesture
// type needs its own branch above.
std::optional<Edit> edit(const Episode& episode, const Gesture& gesture) {
  auto withItem = [&](const Item& item, auto onTake, auto onClip) -> std::optional<Edit> {
    if (item.kind == Item::Kind::take) {
      const Take* found = episode.take(item.id);
      return found ? onTake(*found) : std::nullopt;
    }
    const Clip* found = episode.clip(item.id);
    return found ? onClip(*found) : std::nullopt;
  };
  auto withClip = [&](const EntityID& id, auto onClip) -> std::optional<Edit> {
    const Clip* found = episode.clip(id);
    return found ? onClip(*found) : std::nullopt;
  };

  return std::visit(
      [&](const auto& g) -> std::optional<Edit> {
        using G = std::decay_t<decltype(g)>;
        if constexpr (std::is_same_v<G, Gesture::Move>) {
          return withItem(
              g.item, [&](const Take& t) { return moveTake(episode, t, g.by, g.to); },
              [&](const Clip& c) { return moveClip(episode, c, g.by, g.to); });
        } else if constexpr (std::is_same_v<G, Gesture::TrimStart>) {
          return withItem(
              g.item, [&](const Take& t) { return trimTakeStart(episode, t, g.by); },
              [&](const Clip& c) { return trimClipStart(episode, c, g.by); });
        } else if constexpr (std::is_same_v<G, Gesture::TrimEnd>) {
          return withItem(
              g.item, [&](const Take& t) { return trimTakeEnd(episode, t, g.by); },
              [&](const Clip& c) { return trimClipEnd(episode, c, g.by); });
        } else if constexpr (std::is_same_v<G, Gesture::FadeIn>) {
          return withClip(g.clip, [&](const Clip& c) { return setFade(episode, c, g.length, true); });
        } else {
          return withClip(g.clip, [&](const Clip& c) { return setFade(episode, c, g.length, false); });
        }
      },
      gesture.value);
}

std::optional<Cut> cut(const Episode& episode, std::int64_t from, std::int64_t to) {
  if (from >= to) return std::nullopt;
  const TimeMap map(episode.cuts);
  std::int64_t start = std::max<std::int64_t>(map.raw(from), 0);
  // Maps the last frame inside the range and adds one, because mapping the end itself could jump
  // over an existing cut. With a cut at [100, 150), edited 50 to 100 gives raw [50, 100), not [50,
  // 150).
  std::int64_t end = map.raw(std::max(to - 1, from)) + 1;
  if (end <= start) return std::nullopt;
  return Cut{start, end};
}

}  // namespace VezuveVor
