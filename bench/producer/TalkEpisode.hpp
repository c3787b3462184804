#pragma once
// A made-up talk episode for the studio tools' benchmarks: one voice track, source and take per
// voice over the whole length, and their words in turns of 15 s that go round the voices; words
// of 0.25 s with 0.02 s between them, a sentence every ten words and a long pause every third
// sentence, and with `marks` a filler every 37 words and a cough every 500.
#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/words/Transcript.hpp"

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace Corvane::bench {

struct Voice {
  const char* id;    // "host": track t_host, source s_host, take k_host
  const char* name;  // the track's and the source's name
};

struct TalkEpisode {
  VezuveVor::Episode episode;
  std::vector<VezuveVor::Transcript> transcripts;  // one per voice, in the voices' order
  std::int64_t words = 0;
};

inline TalkEpisode talkEpisode(VezuveVor::EntityID id, std::string title, std::int64_t created,
                               const std::vector<Voice>& voices, std::int64_t seconds, bool marks,
                               std::uint32_t seed = 12345) {
  using VezuveVor::EntityID;
  using VezuveVor::Transcript;
  static const char* const vocabulary[] = {
      "the",  "radio",   "quiet",  "room", "we",  "talk",   "about", "making",   "sound",  "at",
      "home", "with",    "one",    "microphone", "and", "a", "cupboard", "full",  "of",     "coats",
      "it",   "sounded", "better", "than", "any", "studio", "so",    "today",    "guests", "call",
      "in",   "from",    "their",  "kitchens", "people", "listen", "every", "week", "story",  "night"};
  constexpr std::int64_t rate = 48000;
  const std::int64_t length = seconds * rate;
  std::vector<VezuveVor::Track> tracks;
  std::vector<VezuveVor::Source> sources;
  std::vector<VezuveVor::Take> takes;
  for (std::size_t v = 0; v < voices.size(); ++v) {
    const std::string key = voices[v].id;
    tracks.push_back({EntityID{"t_" + key}, VezuveVor::Track::Kind::voice, voices[v].name, int(v), 0, false, false});
    sources.push_back({EntityID{"s_" + key}, VezuveVor::Source::Kind::recording, "takes/" + key + ".wav", 1, length,
                       voices[v].name, std::nullopt});
    takes.push_back({EntityID{"k_" + key}, sources.back().id, tracks.back().id, 0, 0, length, std::nullopt});
  }
  TalkEpisode made{VezuveVor::Episode::init(std::move(id), std::move(title), created, tracks), {}, 0};
  made.episode.sources = sources;
  made.episode.takes = takes;
  std::vector<std::vector<Transcript::Word>> said(voices.size());
  std::uint32_t pick = seed;
  for (std::int64_t turn = 0; turn * 15 * rate < length; ++turn) {
    auto& words = said[std::size_t(turn) % voices.size()];
    std::int64_t at = turn * 15 * rate;
    const std::int64_t end = at + 15 * rate - rate / 2;
    int inSentence = 0, sentences = 0;
    while (at + rate / 4 <= end) {
      const std::int64_t count = ++made.words;
      pick = pick * 1664525u + 1013904223u;
      std::string text = marks && count % 37 == 0 ? "um" : vocabulary[(pick >> 8) % std::size(vocabulary)];
      const bool closes = ++inSentence == 10;
      if (closes) text += '.';
      const bool cough = marks && count % 500 == 0;
      words.push_back({cough ? "cough" : text, at, at + rate / 4,
                       cough ? Transcript::Word::Kind::sound : Transcript::Word::Kind::word, 0});
      at += rate * 27 / 100;
      if (closes) {
        inSentence = 0;
        if (++sentences % 3 == 0) at += rate * 6 / 5;
      }
    }
  }
  for (auto& words : said) made.transcripts.emplace_back("en", std::move(words));
  return made;
}

}  // namespace Corvane::bench
