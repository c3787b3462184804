#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/base/RuleTexts.hpp"

namespace VezuveVor {

namespace {

namespace texts = ruleTexts;

std::string text(std::int64_t n) { return std::to_string(n); }

template <class... Parts>
std::string join(const Parts&... parts) {
  std::string result;
  (result.append(parts), ...);
  return result;
}

bool beyond(std::int64_t value) { return value < -timeLimit || value > timeLimit; }

// A package-relative path: not empty, not absolute, no ".." component.
bool insidePackage(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  while (!path.empty()) {
    auto slash = path.find('/');
    if (path.substr(0, slash) == "..") return false;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return true;
}

bool isLevel(std::int64_t level) { return level >= silenceMillibels && level <= 2400; }

// A table keyed by views of the episode's own identifiers, sized for all of them up front, so
// that a long list of marks costs no allocation per mark. An identifier of 8 to 15 bytes (every
// one the studio makes) is its key itself: its bytes and its length in 16 bytes, read as two
// words without building a string, so that keys are equal exactly when identifiers are and a
// look-up compares two words in a slot that holds the value too. Any other is keyed by a hash
// and the place of its view, which a look-up compares on a matching hash.
template <class Value>
class IdTable {
 public:
  explicit IdTable(std::size_t count) {
    // At most half full once all are in, so that a claim seldom probes past its first slot.
    std::size_t size = 16;
    while (size < count * 2) size *= 2;
    slots_.resize(size);
    mask_ = size - 1;
  }

  // The value of `id`, made from `made` when `id` had none; `fresh` tells which.
  Value& at(std::string_view id, const Value& made, bool* fresh = nullptr) {
    const Key key = keyOf(id);
    for (std::size_t i = place(key);; i = (i + 1) & mask_) {
      Slot& slot = slots_[i];
      if (slot.key.isFree()) {
        // The table grows before it fills, so that a probe always meets a free slot.
        if ((used_ + 1) * 10 > slots_.size() * 7) {
          grow();
          return at(id, made, fresh);
        }
        ++used_;
        slot.key = key;
        if (!key.isOwn()) {
          slot.key.high = others_.size();
          others_.push_back(id);
        }
        slot.value = made;
        if (fresh != nullptr) *fresh = true;
        return slot.value;
      }
      if (matches(slot.key, key, id)) {
        if (fresh != nullptr) *fresh = false;
        return slot.value;
      }
    }
  }

  // The value of `id`, or nullptr when it has none.
  const Value* find(std::string_view id) const {
    const Key key = keyOf(id);
    for (std::size_t i = place(key);; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (slot.key.isFree()) return nullptr;
      if (matches(slot.key, key, id)) return &slot.value;
    }
  }

 private:
  // An identifier's own bytes (the top bit of `high` set), or a hash that is never 0 in `low`
  // and, in a slot, the place of the view in `others_` in `high`; all zeros for a free slot.
  struct Key {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    bool isOwn() const { return (high >> 63) != 0; }
    bool isFree() const { return low == 0 && high == 0; }
  };
  struct Slot {
    Key key;
    [[no_unique_address]] Value value{};
  };

  static Key keyOf(std::string_view id) {
    const std::size_t n = id.size();
    if (n >= 8 && n <= 15) {
      // The first eight bytes, and the rest from an overlapping read of the last eight; the top
      // byte holds the length.
      Key key;
      std::memcpy(&key.low, id.data(), 8);
      std::uint64_t last;
      std::memcpy(&last, id.data() + n - 8, 8);
      key.high = n == 8 ? 0 : last >> (8 * (16 - n));
      key.high |= (std::uint64_t{0x80} | n) << 56;
      return key;
    }
    // Eight bytes at a time, each word mixed in by a multiply and the last padded with zeros;
    // the length goes in first, so that trailing zero bytes still tell identifiers apart.
    std::uint64_t h = 14695981039346656037ull ^ n;
    for (std::size_t at = 0; at < n; at += 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, id.data() + at, std::min<std::size_t>(8, n - at));
      h = (h ^ word) * 0x9E3779B97F4A7C15ull;
      h ^= h >> 32;
    }
    return {h | 1, 0};
  }

  bool matches(const Key& slot, const Key& key, std::string_view id) const {
    if (key.isOwn()) return slot.low == key.low && slot.high == key.high;
    return slot.low == key.low && !slot.isOwn() && others_[slot.high] == id;
  }

  // Both words mixed by multiplies, so that the low bits depend on every byte; a hash is placed
  // by its own bits alone, since its slot's `high` is a place.
  std::size_t place(const Key& key) const {
    const std::uint64_t high = key.isOwn() ? key.high : 0;
    const std::uint64_t h = (key.low ^ (high * 0xC2B2AE3D27D4EB4Full)) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h ^ (h >> 29)) & mask_;
  }

  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.size() * 2, Slot{});
    mask_ = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.key.isFree()) continue;
      std::size_t i = place(slot.key);
      while (!slots_[i].key.isFree()) i = (i + 1) & mask_;
      slots_[i] = slot;
    }
  }

  std::vector<Slot> slots_;
  std::vector<std::string_view> others_;
  std::size_t used_ = 0;
  std::size_t mask_ = 0;
};

// The identifiers an episode's check has seen.
class IdClaims {
 public:
  explicit IdClaims(std::size_t count) : seen_(count) {}

  // True when `id` had not been claimed before.
  bool claim(std::string_view id) {
    bool fresh = false;
    seen_.at(id, Nothing{}, &fresh);
    return fresh;
  }

 private:
  struct Nothing {};
  IdTable<Nothing> seen_;
};

// Frames and track kinds by the episode's own identifiers, the later element winning on a
// repeated one; a take whose source is missing has no frames.
struct Tables {
  explicit Tables(const Episode& e)
      : sourceFrames(e.sources.size()), trackKinds(e.tracks.size()), takeFrames(e.takes.size()) {
    for (const auto& source : e.sources) sourceFrames.at(source.id.value, 0) = source.frames;
    for (const auto& track : e.tracks) trackKinds.at(track.id.value, track.kind) = track.kind;
    for (const auto& take : e.takes) {
      const std::int64_t* frames = sourceFrames.find(take.source.value);
      takeFrames.at(take.id.value, std::nullopt) = frames ? std::optional(*frames) : std::nullopt;
    }
  }

  const std::int64_t* framesOfTake(std::string_view id) const {
    const auto* frames = takeFrames.find(id);
    return frames != nullptr && *frames ? &**frames : nullptr;
  }

  IdTable<std::int64_t> sourceFrames;
  IdTable<Track::Kind> trackKinds;
  IdTable<std::optional<std::int64_t>> takeFrames;
};

void sourceRules(const Source& source, std::vector<std::string>& out) {
  const std::string& id = source.id.value;
  if (source.frames < 0) out.push_back(join(id, texts::has, text(source.frames), texts::frames));
  if (source.channels != 1 && source.channels != 2) {
    out.push_back(join(id, texts::has, text(source.channels), texts::channels));
  }
  if (!insidePackage(source.file)) out.push_back(join(id, texts::outsidePackage));
  if (source.video) {
    if (!insidePackage(source.video->file)) out.push_back(join(id, texts::outsidePackage));
    if (source.video->pace < 1) out.push_back(join(id, texts::videoPace, text(source.video->pace)));
  }
}

void trackRules(const Track& track, std::vector<std::string>& out) {
  if (!isLevel(track.level)) out.push_back(join(track.id.value, texts::level, text(track.level)));
  if (track.color < 0 || track.color > 7) out.push_back(join(track.id.value, texts::colour, text(track.color)));
}

void takeRules(const Take& take, const Tables& t, std::vector<std::string>& out) {
  const std::string& id = take.id.value;
  const std::int64_t* frames = t.sourceFrames.find(take.source.value);
  if (frames == nullptr) {
    out.push_back(join(id, texts::hasNoSource));
    return;
  }
  const Track::Kind* kind = t.trackKinds.find(take.track.value);
  if (kind == nullptr || *kind != Track::Kind::voice) out.push_back(join(id, texts::notOnVoiceTrack));
  if (take.from < 0 || take.from >= take.to || take.to > *frames) {
    out.push_back(join(id, texts::plays, text(take.from), texts::upTo, text(take.to), texts::of, text(*frames)));
  }
  if (take.start + take.from < 0) out.push_back(join(id, texts::startsBeforeEpisode));
}

void anchorRule(const std::string& id, const Anchor& anchor, const Tables& t, std::vector<std::string>& out) {
  const Anchor::Voice* voice = anchor.asVoice();
  if (voice == nullptr) return;
  const std::int64_t* frames = t.framesOfTake(voice->take.value);
  if (frames == nullptr) {
    out.push_back(join(id, texts::missingTake));
  } else if (voice->frame < 0 || voice->frame > *frames) {
    out.push_back(join(id, texts::outsideTake));
  }
}

void clipRules(const Clip& clip, const Tables& t, std::vector<std::string>& out) {
  const std::string& id = clip.id.value;
  const std::int64_t* frames = t.sourceFrames.find(clip.source.value);
  if (frames == nullptr) {
    out.push_back(join(id, texts::hasNoSource));
    return;
  }
  const Track::Kind* kind = t.trackKinds.find(clip.track.value);
  if (kind == nullptr) {
    out.push_back(join(id, texts::hasNoTrack));
    return;
  }
  if (*kind == Track::Kind::voice) out.push_back(join(id, texts::onVoiceTrack));
  if (clip.sourceStart < 0 || clip.sourceLength <= 0 || clip.sourceStart + clip.sourceLength > *frames) {
    out.push_back(
        join(id, texts::plays, text(clip.sourceStart), "+", text(clip.sourceLength), texts::of, text(*frames)));
  }
  anchorRule(id, clip.anchor, t, out);
  if (clip.end) {
    anchorRule(id, *clip.end, t, out);
    if (!clip.loop) out.push_back(join(id, texts::stretchedNoLoop));
  }
  if (clip.length && (!clip.loop || *clip.length < 1)) out.push_back(join(id, texts::hasLength, text(*clip.length)));
  if (clip.phase && (!clip.loop || *clip.phase < 1 || *clip.phase >= clip.sourceLength)) {
    out.push_back(join(id, texts::hasPhase, text(*clip.phase)));
  }
  const Fade& in = clip.fadeIn;
  const Fade& fadeOut = clip.fadeOut;
  if (in.length < 0 || in.before < 0 || in.after < 0 || fadeOut.length < 0 || fadeOut.before < 0 || fadeOut.after < 0) {
    out.push_back(join(id, texts::negativeFade));
  }
  if (!isLevel(clip.level)) out.push_back(join(id, texts::level, text(clip.level)));
  if (clip.duck < -4800 || clip.duck > 0) out.push_back(join(id, texts::ducks, text(clip.duck)));
  std::int64_t previous = -1;
  for (const auto& point : clip.points) {
    if (point.offset <= previous || !isLevel(point.level)) out.push_back(join(id, texts::badLevelPoint));
    previous = point.offset;
  }
}

}  // namespace

std::int64_t Episode::timesOutOfBounds() const {
  std::int64_t count = 0;
  auto check = [&count](std::int64_t value) { count += beyond(value) ? 1 : 0; };
  auto anchor = [&check](const Anchor& a) {
    if (const auto* voice = a.asVoice()) check(voice->frame);
    if (const auto* raw = a.asRaw()) check(raw->frame);
    check(a.offset());
  };
  auto fade = [&check](const Fade& f) {
    check(f.length);
    check(f.before);
    check(f.after);
  };
  for (const auto& source : sources) check(source.frames);
  for (const auto& take : takes) {
    check(take.start);
    check(take.from);
    check(take.to);
  }
  for (const auto& mark : marks) check(mark.at);
  for (const auto& clip : clips) {
    check(clip.sourceStart);
    check(clip.sourceLength);
    if (clip.length) check(*clip.length);
    fade(clip.fadeIn);
    fade(clip.fadeOut);
    anchor(clip.anchor);
    if (clip.end) anchor(*clip.end);
    for (const auto& point : clip.points) check(point.offset);
  }
  for (const auto& cut : cuts) {
    check(cut.start);
    check(cut.end);
  }
  for (const auto& chapter : packaging.chapters) check(chapter.at);
  for (const auto& moment : moments) {
    check(moment.start);
    check(moment.end);
  }
  return count;
}

std::vector<std::string> Episode::problems() const {
  std::vector<std::string> out;
  if (format != currentFormat) out.push_back(join(texts::format, text(format)));
  if (auto count = timesOutOfBounds(); count > 0) {
    out.push_back(join(text(count), texts::timesBeyond, text(timeLimit)));
    return out;
  }

  std::size_t points = 0;
  for (const auto& part : rundown.parts) points += part.points.size();
  IdClaims ids(sources.size() + takes.size() + tracks.size() + clips.size() + moments.size() + marks.size() +
               rundown.parts.size() + points);
  auto claim = [&ids](const EntityID& id) { return ids.claim(id.value); };
  auto walk = [&](const EntityID& id) {
    if (!claim(id)) out.push_back(join(id.value, texts::usedTwice));
  };
  for (const auto& source : sources) walk(source.id);
  for (const auto& take : takes) walk(take.id);
  for (const auto& track : tracks) walk(track.id);
  for (const auto& clip : clips) walk(clip.id);
  for (const auto& moment : moments) walk(moment.id);

  const Tables t(*this);
  for (const auto& source : sources) sourceRules(source, out);
  for (const auto& track : tracks) trackRules(track, out);
  for (const auto& take : takes) takeRules(take, t, out);
  for (const auto& clip : clips) clipRules(clip, t, out);

  for (auto& problem : rundownProblems(claim)) out.push_back(std::move(problem));
  if (sound) {
    // Only voices look up track kinds; most sound settings name none.
    std::unordered_map<EntityID, Track::Kind> kinds;
    if (!sound->voices.empty())
      for (const auto& track : tracks) kinds[track.id] = track.kind;
    for (auto& problem : sound->problems(kinds)) out.push_back(std::move(problem));
  }
  for (const auto& chapter : packaging.chapters) {
    if (chapter.at < 0) out.push_back(join(texts::chapterAt, text(chapter.at)));
  }
  for (const auto& moment : moments) {
    for (auto& problem : moment.problems()) out.push_back(std::move(problem));
  }
  if (research) {
    for (auto& problem : research->problems()) out.push_back(std::move(problem));
  }
  if (scene) {
    for (auto& problem : scene->problems()) out.push_back(std::move(problem));
  }
  std::int64_t previousEnd = -1;
  for (const auto& cut : cuts) {
    if (cut.start < 0 || cut.start <= previousEnd || cut.start >= cut.end) {
      out.push_back(join(texts::cut, text(cut.start), texts::upTo, text(cut.end)));
    }
    previousEnd = cut.end;
  }

  // Source and take identifiers name files of the package (transcripts, peaks, sound files,
  // recording notes); one that is no file name would reach outside its folder.
  for (const auto& source : sources) {
    if (!source.id.isUsableAsName()) out.push_back(join(source.id.value, texts::notAFileName));
  }
  for (const auto& take : takes) {
    if (!take.id.isUsableAsName()) out.push_back(join(take.id.value, texts::notAFileName));
  }
  return out;
}

}  // namespace VezuveVor
