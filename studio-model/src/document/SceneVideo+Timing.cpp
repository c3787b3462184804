/*
 * Works out how long a scene's spoken lines last, where each line begins, what is wrong with the
 * scene, and how its voice plays as a small episode. Word counts drive the timing: they give the
 * length while there is no recorded voice, and they share out the frames among the lines in either
 * case.
 */
#include <algorithm>
#include <unordered_set>

#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/base/RuleTexts.hpp"
#include "VezuveVor/document/SceneVideo.hpp"
#include "VezuveVor/base/Text.hpp"

namespace VezuveVor {

namespace {
// One minute of frames.
constexpr std::int64_t minute = 60 * framesPerSecond;
}  // namespace

// Counts runs of non-space graphemes by looking for the step from space to word, so repeated or
// outer spaces add nothing: "one  two " gives 2.
std::int64_t SceneVideo::count(std::string_view text) {
  std::int64_t words = 0;
  bool inWord = false;
  for (std::string_view character : Text::graphemes(text)) {
    bool space = Text::isWhiteSpace(Text::firstScalar(character));
    if (!space && !inWord) ++words;
    inWord = !space;
  }
  return words;
}

std::int64_t SceneVideo::words() const {
  std::int64_t total = 0;
  for (const Line& line : lines) total += count(line.text);
  return total;
}

// A recorded voice decides the length by its own frames; otherwise it is estimated from the words,
// multiplying before the whole-number division to lose less than one frame.
std::int64_t SceneVideo::length() const {
  if (voice) return voice->source.frames;
  return words() * minute / wordsPerMinute;
}

std::vector<std::int64_t> SceneVideo::lineStarts() const {
  std::vector<std::int64_t> starts;
  starts.reserve(lines.size());
  // At least 1, so that a scene without words divides by one and all its lines start at 0.
  std::int64_t total = std::max<std::int64_t>(words(), 1);
  std::int64_t frames = length();
  std::int64_t before = 0;
  for (const Line& line : lines) {
    // The product can exceed 64 bits for long readings with many words.
    starts.push_back(std::int64_t(__int128(before) * frames / total));
    // Added after the start is stored, so each line begins where the words before it end: lines of
    // 3 and 1 words over 800 frames start at 0 and 600.
    before += count(line.text);
  }
  return starts;
}

std::vector<std::string> SceneVideo::problems() const {
  std::vector<std::string> problems;
  std::unordered_set<EntityID> ids;
  for (const Line& line : lines) {
    // One repeated id is enough for the message, so the loop stops and the problem is listed once.
    if (!ids.insert(line.id).second) {
      problems.emplace_back(ruleTexts::sceneLinesRepeat);
      break;
    }
  }
  if (behind == Moment::Behind::video) problems.emplace_back(ruleTexts::sceneBehindVideo);
  if (voice) {
    if (voice->source.frames < 1)
      problems.push_back(std::string(ruleTexts::sceneVoice) + std::to_string(voice->source.frames) +
                         std::string(ruleTexts::sceneVoiceFrames));
    if (std::ranges::any_of(voice->words, [](const TimedWord& w) { return w.start < 0 || w.end < w.start; }))
      problems.emplace_back(ruleTexts::sceneWordTimes);
  }
  return problems;
}

std::optional<Episode> SceneVideo::played(const Episode& episode) const {
  if (!voice) return std::nullopt;
  const EntityID track{"t_scene"};
  Episode played = Episode::init(episode.id, episode.title, episode.created,
                                 {Track{track, Track::Kind::voice, "", 0, 0, false, false}});
  played.sources = {voice->source};
  played.takes = {Take{EntityID{"k_scene"}, voice->source.id, track, 0, 0, voice->source.frames, std::nullopt}};
  played.language = episode.language;
  if (episode.sound) {
    StudioSound sound = *episode.sound;
    // Strength entries are found by track id, so the first voice track's entry is carried over to
    // the scene's own track and the others are dropped. Without such an entry the overall strength
    // applies.
    sound.voices.clear();
    auto firstVoice = std::ranges::find(episode.tracks, Track::Kind::voice, &Track::kind);
    if (firstVoice != episode.tracks.end())
      for (const StudioSound::Voice& entry : episode.sound->voices)
        if (entry.track == firstVoice->id) sound.voices.push_back(StudioSound::Voice{track, entry.strength});
    played.sound = std::move(sound);
  }
  return played;
}

}  // namespace VezuveVor
