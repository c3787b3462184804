/*
 * Chooses which take's recorded video shows at each step of a clip and joins steps that run on in
 * the same file into shots. The plan first gathers the takes that are audible and have video, then
 * maps every step's clip time back through the episode's cuts to find the takes playing there. The
 * choice depends on the take held from the step before and on when it was taken up, so the steps
 * must run in rising order. A finished shot can then turn a clip time into a position in its file.
 */
#include "ClipPicture.hpp"

#include <VezuveVor/time/TimeMap.hpp>

#include <algorithm>

namespace Corvane {

using VezuveVor::Episode;
using VezuveVor::Take;

// The offset into the shot is added to the source frame it began on, then scaled by the pace in
// billionths. With from 48000, sourceStart 96000 and a pace of 1e9, t = 72000 gives 120000 / 48000
// = 2.5 s.
double ClipPicture::Shot::seconds(std::int64_t t) const {
  return static_cast<double>(t - from + sourceStart) / 48000.0 * static_cast<double>(video.pace) / 1e9;
}

ClipPicture ClipPicture::plan(const Episode& episode, std::int64_t length,
                              const std::map<VezuveVor::EntityID, std::vector<AudioCore::FrameRange>>& activity,
                              std::int64_t step) {
  ClipPicture picture;
  if (length < 1 || step < 1) return picture;
  // One soloed track silences every track that is not soloed, even when the soloed one is itself
  // muted, because mute is tested separately.
  const bool anySolo = std::any_of(episode.tracks.begin(), episode.tracks.end(), [](const auto& t) { return t.solo; });
  const auto audible = [&](const VezuveVor::EntityID& id) {
    const auto* track = episode.track(id);
    return track && !track->muted && (!anySolo || track->solo);
  };
  struct Candidate {
    const Take* take;
    const VezuveVor::Source::Video* video;
    const std::vector<AudioCore::FrameRange>* regions;
  };
  // The held and covering pointers below point into this vector, so it must not grow once the walk
  // has begun.
  std::vector<Candidate> candidates;
  for (const Take& take : episode.takes) {
    const auto* source = episode.source(take.source);
    if (!audible(take.track) || !source || !source->video) continue;
    const auto found = activity.find(take.source);
    candidates.push_back({&take, &*source->video, found == activity.end() ? nullptr : &found->second});
  }
  if (candidates.empty()) return picture;

  const VezuveVor::TimeMap map(episode.cuts);
  const Candidate* held = nullptr;
  std::int64_t changed = 0;
  // Finds the first region that ends after p, which needs the regions sorted and apart. For a
  // region 100 to 200, p = 100 speaks and p = 200 does not.
  const auto speaks = [](const Candidate& c, std::int64_t p) {
    if (!c.regions) return false;
    const auto region = std::upper_bound(c.regions->begin(), c.regions->end(), p,
                                         [](std::int64_t at, const AudioCore::FrameRange& r) { return at < r.end; });
    return region != c.regions->end() && region->start <= p;
  };
  std::vector<const Candidate*> covering;
  for (std::int64_t t = 0; t < length; t += step) {
    const std::int64_t r = map.raw(t);
    covering.clear();
    for (const Candidate& c : candidates)
      if (c.take->start + c.take->from <= r && r < c.take->start + c.take->to) covering.push_back(&c);
    const auto speaking = [&](const Candidate* c) { return speaks(*c, r - c->take->start); };
    const Candidate* chosen = nullptr;
    const bool heldCovers = held && std::find(covering.begin(), covering.end(), held) != covering.end();
    const bool anySpeaks = std::any_of(covering.begin(), covering.end(), speaking);
    // A held take stays while it speaks, while nobody does, or until 72000 frames have passed:
    // taken up at 0 it still holds at 70400 and may be left at 72000. Once it no longer covers the
    // time it is dropped at once, whatever the hold.
    if (heldCovers && (speaking(held) || !anySpeaks || t - changed <= hold - 1)) {
      chosen = held;
    } else {
      const auto first = std::find_if(covering.begin(), covering.end(), speaking);
      chosen = first != covering.end() ? *first : covering.empty() ? nullptr : covering.front();
    }
    // One candidate per take, so another candidate is another take (or none).
    if (chosen != held) changed = t;
    held = chosen;
    if (!chosen) continue;
    const std::int64_t p = r - chosen->take->start;
    if (!picture.shots.empty()) {
      Shot& last = picture.shots.back();
      // Joined only when the source runs on without a jump. If a cut removes 48000 frames just
      // before t = 4800 of a shot that began at 0 from source frame 0, p is 52800 instead of 4800
      // and a new shot begins.
      if (last.to == t && last.video == *chosen->video && last.movie == chosen->video->file &&
          last.sourceStart + (t - last.from) == p) {
        last.to = t + step;
        continue;
      }
    }
    // The last shot may end up to step - 1 frames past the clip's length.
    picture.shots.push_back({t, t + step, chosen->video->file, *chosen->video, p});
  }
  return picture;
}

}  // namespace Corvane
