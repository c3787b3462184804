#include <cstdint>
#include <cstring>
#include <string>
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

// The identifiers an episode's check has seen, as views of the episode's own: one open table
// sized for all of them up front, so that a long list of marks costs no allocation per mark. A
// slot is eight bytes (the view's place in the list of views and a part of its hash), so that the
// table of a long episode stays in the processor's cache and a look-up reads no view but on a
// matching hash.
class IdClaims {
 public:
  explicit IdClaims(std::size_t count) {
    std::size_t size = 16;
    while (size * 7 < count * 10) size *= 2;
    slots_.resize(size);
    mask_ = size - 1;
    seen_.reserve(count);
  }

  // True when `id` had not been claimed before.
  bool claim(std::string_view id) {
    const std::uint64_t h = hash(id);
    const auto tag = static_cast<std::uint32_t>(h >> 32);
    for (std::size_t i = static_cast<std::size_t>(h) & mask_;; i = (i + 1) & mask_) {
      Slot& slot = slots_[i];
      if (slot.place == 0) {
        seen_.push_back(id);
        slot = {static_cast<std::uint32_t>(seen_.size()), tag};
        return true;
      }
      if (slot.tag == tag && seen_[slot.place - 1] == id) return false;
    }
  }

 private:
  struct Slot {
    std::uint32_t place = 0;  // 1 + the view's index in seen_, 0 for a free slot
    std::uint32_t tag = 0;
  };

  // Eight bytes at a time, each word mixed in by a multiply, and the last word padded with
  // zeros; the length goes in first, so that trailing zero bytes still tell ids apart. Finished
  // by a multiply-and-shift so that the low bits mix in every byte.
  static std::uint64_t hash(std::string_view id) {
    std::uint64_t h = 14695981039346656037ull ^ id.size();
    std::size_t at = 0;
    for (; at + 8 <= id.size(); at += 8) {
      std::uint64_t word;
      std::memcpy(&word, id.data() + at, 8);
      h = (h ^ word) * 0x9E3779B97F4A7C15ull;
      h ^= h >> 32;
    }
    if (at < id.size()) {
      std::uint64_t word = 0;
      std::memcpy(&word, id.data() + at, id.size() - at);
      h = (h ^ word) * 0x9E3779B97F4A7C15ull;
      h ^= h >> 32;
    }
    h *= 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
  }

  std::vector<Slot> slots_;
  std::vector<std::string_view> seen_;
  std::size_t mask_ = 0;
};

// Frames by views of the episode's own identifiers, and track kinds as the sound rules take them.
struct Tables {
  std::unordered_map<std::string_view, std::int64_t> sourceFrames;
  std::unordered_map<EntityID, Track::Kind> trackKinds;
  std::unordered_map<std::string_view, std::int64_t> takeFrames;
};

Tables tables(const Episode& e) {
  Tables t;
  t.sourceFrames.reserve(e.sources.size());
  t.takeFrames.reserve(e.takes.size());
  for (const auto& source : e.sources) t.sourceFrames[source.id.value] = source.frames;
  for (const auto& track : e.tracks) t.trackKinds[track.id] = track.kind;
  for (const auto& take : e.takes) {
    auto frames = t.sourceFrames.find(take.source.value);
    if (frames == t.sourceFrames.end())
      t.takeFrames.erase(take.id.value);
    else
      t.takeFrames[take.id.value] = frames->second;
  }
  return t;
}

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
  auto frames = t.sourceFrames.find(take.source.value);
  if (frames == t.sourceFrames.end()) {
    out.push_back(join(id, texts::hasNoSource));
    return;
  }
  auto kind = t.trackKinds.find(take.track);
  if (kind == t.trackKinds.end() || kind->second != Track::Kind::voice) out.push_back(join(id, texts::notOnVoiceTrack));
  if (take.from < 0 || take.from >= take.to || take.to > frames->second) {
    out.push_back(join(id, texts::plays, text(take.from), texts::upTo, text(take.to), texts::of, text(frames->second)));
  }
  if (take.start + take.from < 0) out.push_back(join(id, texts::startsBeforeEpisode));
}

void anchorRule(const std::string& id, const Anchor& anchor, const Tables& t, std::vector<std::string>& out) {
  const Anchor::Voice* voice = anchor.asVoice();
  if (voice == nullptr) return;
  auto frames = t.takeFrames.find(voice->take.value);
  if (frames == t.takeFrames.end()) {
    out.push_back(join(id, texts::missingTake));
  } else if (voice->frame < 0 || voice->frame > frames->second) {
    out.push_back(join(id, texts::outsideTake));
  }
}

void clipRules(const Clip& clip, const Tables& t, std::vector<std::string>& out) {
  const std::string& id = clip.id.value;
  auto frames = t.sourceFrames.find(clip.source.value);
  if (frames == t.sourceFrames.end()) {
    out.push_back(join(id, texts::hasNoSource));
    return;
  }
  auto kind = t.trackKinds.find(clip.track);
  if (kind == t.trackKinds.end()) {
    out.push_back(join(id, texts::hasNoTrack));
    return;
  }
  if (kind->second == Track::Kind::voice) out.push_back(join(id, texts::onVoiceTrack));
  if (clip.sourceStart < 0 || clip.sourceLength <= 0 || clip.sourceStart + clip.sourceLength > frames->second) {
    out.push_back(
        join(id, texts::plays, text(clip.sourceStart), "+", text(clip.sourceLength), texts::of, text(frames->second)));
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

  const Tables t = tables(*this);
  for (const auto& source : sources) sourceRules(source, out);
  for (const auto& track : tracks) trackRules(track, out);
  for (const auto& take : takes) takeRules(take, t, out);
  for (const auto& clip : clips) clipRules(clip, t, out);

  for (auto& problem : rundownProblems(claim)) out.push_back(std::move(problem));
  if (sound) {
    for (auto& problem : sound->problems(t.trackKinds)) out.push_back(std::move(problem));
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
