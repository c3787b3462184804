/*
 * Turns an episode into a flat plan of segments, and measures its play length without building
 * one. Takes are cut into pieces by the time map and joined with cross-fades; clips are placed
 * through resolved anchors and may be lowered under speech. Segments refer to sources and tracks
 * by index into the episode's lists, and to level and duck points by ranges in one shared list, so
 * a plan fits only the episode state it was compiled from.
 */
#include "VezuveVor/mix/Plan.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <unordered_map>

#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/document/Resolver.hpp"
#include "VezuveVor/time/TimeMap.hpp"

namespace VezuveVor {

namespace {

float gainOf(int level) { return static_cast<float>(gain(level)); }

// A stretch of a take with no cut inside it, so its raw length is also its length on the edited
// time line.
struct Piece {
  TimeMap::Piece piece;
  std::int64_t length() const { return piece.rawEnd - piece.rawStart; }
};

// The voice regions on the edited time line, joined across gaps shorter than the duck bridge.
std::vector<FrameRange> voiceRegions(const Episode& episode, const TimeMap& map, const std::vector<bool>& audible,
                                     const std::unordered_map<EntityID, std::size_t>& trackIndex,
                                     const VoiceActivity& activity) {
  std::vector<FrameRange> ranges;
  for (const auto& take : episode.takes) {
    auto track = trackIndex.find(take.track);
    if (track == trackIndex.end() || !audible[track->second]) continue;
    auto spoken = activity.find(take.source);
    if (spoken == activity.end()) continue;
    for (const auto& range : spoken->second) {
      // Activity is given in source frames, so it is limited to the part the take uses before
      // moving to raw time: speech from 100 to 900 in a take from 300 starting at 1000 becomes
      // 1300 to 1900.
      std::int64_t start = std::max(range.start, take.from);
      std::int64_t end = std::min(range.end, take.to);
      if (start >= end) continue;
      std::int64_t editedStart = map.edited(start + take.start);
      std::int64_t editedEnd = map.edited(end + take.start);
      // Speech lying wholly inside a cut maps to a single point and is dropped.
      if (editedStart >= editedEnd) continue;
      ranges.push_back(FrameRange{editedStart, editedEnd});
    }
  }
  // The join below looks only at the last region, so ranges from different takes must first be in
  // order of start.
  std::ranges::stable_sort(ranges, {}, &FrameRange::start);
  std::vector<FrameRange> regions;
  for (const auto& range : ranges) {
    if (!regions.empty() && range.start - regions.back().end < Timing::duckBridge) {
      // A range may lie inside the region already, so the later end wins: 0 to 500 followed by 100
      // to 200 still ends at 500.
      regions.back().end = std::max(regions.back().end, range.end);
    } else {
      regions.push_back(range);
    }
  }
  return regions;
}

// Where a clip begins on the edited time line and how long it plays there.
struct ClipReach {
  std::int64_t start;
  std::int64_t length;
};

// An end anchor comes first, then the set length of a looping clip, then the source length. An end
// before the start gives length 0, and a length on a clip that does not loop is not used.
ClipReach reach(const Clip& clip, const Resolver& resolve) {
  const std::int64_t start = resolve(clip.anchor);
  if (clip.end) return {start, std::max<std::int64_t>(0, resolve(*clip.end) - start)};
  if (clip.loop && clip.length) return {start, *clip.length};
  return {start, clip.sourceLength};
}

}  // namespace

std::int64_t Episode::playLength() const {
  // Without clips only the takes' end counts, which needs no anchors resolved; the edited time
  // line keeps the raw order, so that is the latest raw end mapped, without a map where it can be.
  if (clips.empty()) {
    if (takes.empty()) return 0;
    // Starts at the lowest value rather than 0, so that takes ending before zero are compared
    // correctly; the result is raised to 0 only after mapping.
    std::int64_t raw = std::numeric_limits<std::int64_t>::min();
    for (const Take& take : takes) raw = std::max(raw, take.start + take.to);
    if (auto end = TimeMap::edited(cuts, raw)) return std::max<std::int64_t>(0, *end);
    return Resolver::end(TimeMap(cuts), *this);
  }
  Resolver resolve(*this);
  std::int64_t length = resolve.end();
  for (const Clip& clip : clips) {
    // Skips the same clips as compile() does and still counts muted ones, which keeps both lengths
    // in agreement.
    if (source(clip.source) == nullptr || track(clip.track) == nullptr) continue;
    const ClipReach r = reach(clip, resolve);
    length = std::max(length, r.start + r.length);
  }
  return std::max<std::int64_t>(0, length);
}

Plan Episode::compile(const VoiceActivity& activity) const {
  Plan plan;
  TimeMap map(cuts);
  std::unordered_map<EntityID, std::size_t> sourceIndex;
  std::unordered_map<EntityID, std::size_t> trackIndex;
  for (std::size_t i = 0; i < sources.size(); ++i) sourceIndex[sources[i].id] = i;
  for (std::size_t i = 0; i < tracks.size(); ++i) trackIndex[tracks[i].id] = i;
  const bool anySolo = std::ranges::any_of(tracks, &Track::solo);
  std::vector<bool> audible;
  audible.reserve(tracks.size());
  // Once any track is solo, only solo tracks sound, and muting wins over solo: if the one solo
  // track is muted, nothing is heard.
  for (const auto& track : tracks) audible.push_back(anySolo ? track.solo && !track.muted : !track.muted);

  Resolver resolve(map, *this);
  plan.voiceEnd = resolve.end();
  plan.length = plan.voiceEnd;
  // Enough when takes do not overlap, as is usual; the product of cuts and takes could ask for
  // hundreds of megabytes on a long episode.
  plan.segments.reserve(cuts.size() + takes.size() + clips.size());

  for (std::size_t k = 0; k < takes.size(); ++k) {
    const Take& take = takes[k];
    auto source = sourceIndex.find(take.source);
    auto track = trackIndex.find(take.track);
    if (source == sourceIndex.end() || track == trackIndex.end() || !audible[track->second]) continue;
    const float takeGain = gainOf(tracks[track->second].level);
    std::vector<Piece> pieces;
    // The take's raw range is split at the cuts, and each kept piece becomes one segment.
    map.forEachPiece(take.start + take.from, take.start + take.to,
                     [&pieces](const TimeMap::Piece& piece) { pieces.push_back(Piece{piece}); });
    for (std::size_t j = 0; j < pieces.size(); ++j) {
      const Piece& p = pieces[j];
      const std::int64_t L = p.length();
      std::int64_t u = 0;
      if (j > 0 && pieces[j - 1].piece.after) {
        // The lead-in borrows frames from the removed stretch before this piece. It is limited by
        // the cut's length and by both neighbouring pieces, so it never reaches back beyond the
        // cut.
        u = std::min({Timing::cutHalf, pieces[j - 1].piece.after->length(), pieces[j - 1].length(), L});
      }
      std::int64_t a = 0;
      if (j + 1 < pieces.size() && p.piece.after) {
        // Uses the same four limits as the next piece's lead-in, so both sides of a join get the
        // same value and their overlap is centred on it.
        a = std::min({Timing::cutHalf, p.piece.after->length(), L, pieces[j + 1].length()});
      }
      Plan::Segment segment{};
      segment.owner = Plan::Owner{Plan::Owner::Kind::take, static_cast<std::int64_t>(k)};
      segment.source = static_cast<std::int64_t>(source->second);
      segment.track = static_cast<std::int64_t>(track->second);
      segment.start = p.piece.editedStart - u;
      segment.length = L + u + a;
      // Taking off take.start leads from raw time back to source frames, the reverse of
      // Take::raw().
      segment.sourceStart = p.piece.rawStart - u - take.start;
      // The overlap is u on each side of the join, so the fade lasts twice that: with u 100 and a
      // piece at 5000, the segment starts at 4900 and fades in until 5100. Without a join, a short
      // linear fade covers the edge.
      segment.fadeIn = std::min(u > 0 ? 2 * u : Timing::edgeFade, segment.length);
      segment.fadeInCurve = u > 0 ? Curve::equalPower : Curve::linear;
      segment.fadeOut = std::min(a > 0 ? 2 * a : Timing::edgeFade, segment.length);
      segment.fadeOutCurve = a > 0 ? Curve::equalPower : Curve::linear;
      segment.gain = takeGain;
      segment.levels = Plan::Range{0, 0};
      segment.duck = Plan::Range{0, 0};
      plan.segments.push_back(segment);
    }
  }

  // Found when the first audible ducking clip needs them, then reused for the later clips.
  std::optional<std::vector<FrameRange>> regions;
  for (std::size_t c = 0; c < clips.size(); ++c) {
    const Clip& clip = clips[c];
    auto source = sourceIndex.find(clip.source);
    auto track = trackIndex.find(clip.track);
    if (source == sourceIndex.end() || track == trackIndex.end()) continue;
    const auto [start, t] = reach(clip, resolve);
    // Done before the audible check, so muting a track does not shorten the episode.
    plan.length = std::max(plan.length, start + t);
    if (t <= 0 || !audible[track->second]) continue;

    // Level points and then duck points go to the end of the shared list, so each range must be
    // closed before others are added; upper bounds are exclusive.
    const auto levelsStart = static_cast<std::int64_t>(plan.points.size());
    for (const auto& point : clip.points) plan.points.push_back(Plan::Point{point.offset, gainOf(point.level)});
    Plan::Range levels{levelsStart, static_cast<std::int64_t>(plan.points.size())};

    const auto duckStart = static_cast<std::int64_t>(plan.points.size());
    // Only a negative duck lowers the clip; otherwise its duck range stays empty.
    if (clip.duck < 0) {
      const float duckGain = gainOf(clip.duck);
      if (!regions) regions = voiceRegions(*this, map, audible, trackIndex, activity);
      // The binary search needs ends in rising order, which holds because joined regions are
      // sorted and do not overlap.
      auto region = std::ranges::upper_bound(*regions, start, {},
                                             [](const FrameRange& r) { return r.end + Timing::duckRelease; });
      // upper_bound gives the first region whose end + release lies after the clip's start.
      for (; region != regions->end() && region->start - Timing::duckAttack < start + t; ++region) {
        // Four points draw the dip: full gain, lowered at the start of speech, held to its end,
        // then back to full. Frames count from the clip's start, so for a clip at 4000 and speech
        // from 5000 to 9000 the lowered part runs from 1000 to 5000. Points may fall before 0 or
        // past the clip's end.
        plan.points.push_back(Plan::Point{region->start - Timing::duckAttack - start, 1.0f});
        plan.points.push_back(Plan::Point{region->start - start, duckGain});
        plan.points.push_back(Plan::Point{region->end - start, duckGain});
        plan.points.push_back(Plan::Point{region->end + Timing::duckRelease - start, 1.0f});
      }
    }
    Plan::Range duck{duckStart, static_cast<std::int64_t>(plan.points.size())};

    Plan::Segment segment{};
    segment.owner = Plan::Owner{Plan::Owner::Kind::clip, static_cast<std::int64_t>(c)};
    segment.source = static_cast<std::int64_t>(source->second);
    segment.track = static_cast<std::int64_t>(track->second);
    segment.start = start;
    segment.length = t;
    segment.sourceStart = clip.sourceStart;
    // A loop length of 0 marks a segment that plays once, and its phase is then 0 as well.
    segment.loopLength = clip.loop ? clip.sourceLength : 0;
    segment.loopPhase = clip.loop ? clip.phase.value_or(0) : 0;
    // Each fade is limited to the clip's length on its own, so the two may still overlap.
    segment.fadeIn = std::min(t, clip.fadeIn.length);
    segment.fadeOut = std::min(t, clip.fadeOut.length);
    segment.fadeInCurve = clip.fadeIn.curve;
    segment.fadeOutCurve = clip.fadeOut.curve;
    segment.fadeInBefore = clip.fadeIn.before;
    segment.fadeOutAfter = clip.fadeOut.after;
    // A whole of 0 means the fade is not part of a longer one; description() relies on this to
    // leave out the part fields.
    segment.fadeInWhole = clip.fadeIn.isPart() ? clip.fadeIn.whole() : 0;
    segment.fadeOutWhole = clip.fadeOut.isPart() ? clip.fadeOut.whole() : 0;
    segment.gain = static_cast<float>(gain(clip.level) * gain(tracks[track->second].level));
    segment.levels = levels;
    segment.duck = duck;
    plan.segments.push_back(segment);
  }
  // Clips or takes that end before zero could otherwise leave a negative length.
  plan.length = std::max<std::int64_t>(0, plan.length);
  return plan;
}

namespace {

// The shortest text that reads back as the same float, always with a fractional part.
std::string floatText(float value) {
  char buffer[32];
  // to_chars writes no terminating zero, so the text must be cut at result.ptr.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  // The letters catch exponents as well as inf and nan, which must not get ".0" added. So 1
  // becomes "1.0", 1e-05 becomes "1.0e-05", and 0.5 or nan stays as it is.
  if (text.find_first_of(".ena") != std::string::npos) {
    auto e = text.find('e');
    if (e != std::string::npos && text.find('.') == std::string::npos) text.insert(e, ".0");
    return text;
  }
  return text + ".0";
}

}  // namespace

// Writes a header line, then one line per segment and one per point, in list order. Phase and part
// fields appear only when they are not 0, and ranges are shown with an exclusive upper bound.
std::string Plan::description() const {
  std::string out = "length " + std::to_string(length) + " voices " + std::to_string(voiceEnd) + "\n";
  for (const auto& s : segments) {
    out += s.owner.kind == Owner::Kind::take ? "take" : "clip";
    out += std::to_string(s.owner.index) + " source" + std::to_string(s.source) + " track" + std::to_string(s.track) +
           " at " + std::to_string(s.start) + "+" + std::to_string(s.length) + " from " + std::to_string(s.sourceStart);
    out += " loop " + std::to_string(s.loopLength);
    if (s.loopPhase != 0) out += " phase " + std::to_string(s.loopPhase);
    out += " in " + std::to_string(s.fadeIn) + " " + std::string(toString(s.fadeInCurve));
    out += " out " + std::to_string(s.fadeOut) + " " + std::string(toString(s.fadeOutCurve));
    if (s.fadeInWhole != 0)
      out += " in-part " + std::to_string(s.fadeInBefore) + " of " + std::to_string(s.fadeInWhole);
    if (s.fadeOutWhole != 0) {
      out += " out-part " + std::to_string(s.fadeOutAfter) + " of " + std::to_string(s.fadeOutWhole);
    }
    out += " gain " + floatText(s.gain) + " levels " + std::to_string(s.levels.lower) + "..<" +
           std::to_string(s.levels.upper);
    out += " duck " + std::to_string(s.duck.lower) + "..<" + std::to_string(s.duck.upper) + "\n";
  }
  for (std::size_t i = 0; i < points.size(); ++i) {
    out += "point" + std::to_string(i) + " " + std::to_string(points[i].frame) + " " + floatText(points[i].gain) + "\n";
  }
  return out;
}

}  // namespace VezuveVor
