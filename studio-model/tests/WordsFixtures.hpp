#pragma once
// Small episodes and transcripts for the word tests.
#include <string>
#include <vector>

#include "VezuveVor/words/Cleanup.hpp"
#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/words/ProducerReading.hpp"
#include "VezuveVor/words/Spoken.hpp"

namespace VezuveVor::fixtures {

inline EntityID id(std::string text) { return EntityID{std::move(text)}; }

inline Track track(std::string name, Track::Kind kind = Track::Kind::voice) {
  return Track{id(name), kind, name, 0, 0, false, false};
}

inline Take take(std::string name, std::string source, std::string track, std::int64_t start, std::int64_t from = 0,
                 std::int64_t to = std::int64_t{1} << 40) {
  return Take{id(name), id(source), id(track), start, from, to, std::nullopt};
}

inline Transcript::Word word(std::string text, std::int64_t start, std::int64_t end, std::int64_t speaker = 0,
                             Transcript::Word::Kind kind = Transcript::Word::Kind::word) {
  return Transcript::Word{std::move(text), start, end, kind, speaker};
}

inline Transcript::Word sound(std::string text, std::int64_t start, std::int64_t end) {
  return word(std::move(text), start, end, 0, Transcript::Word::Kind::sound);
}

// Words of the given texts, each `length` frames long with `gap` frames between them.
inline std::vector<Transcript::Word> spaced(const std::vector<std::string>& texts, std::int64_t first = 0,
                                            std::int64_t length = 9600, std::int64_t gap = 4800) {
  std::vector<Transcript::Word> out;
  std::int64_t at = first;
  for (const auto& text : texts) {
    out.push_back(word(text, at, at + length));
    at += length + gap;
  }
  return out;
}

inline Episode episode(std::vector<Track> tracks, std::vector<Take> takes) {
  Episode made = Episode::init(id("e_test"), "Test", 0, std::move(tracks));
  made.takes = std::move(takes);
  return made;
}

inline std::vector<std::string> texts(const std::vector<SpokenWord>& words) {
  std::vector<std::string> out;
  for (const auto& w : words) out.push_back(w.text);
  return out;
}

// The Producer's reading of one take of source s_a on track t_a with these words and cuts.
inline ProducerReading oneTakeReading(std::vector<Transcript::Word> words, std::vector<Cut> cuts = {}) {
  Transcripts transcripts{{id("s_a"), Transcript("en", std::move(words))}};
  Episode e = episode({track("t_a")}, {take("k_a", "s_a", "t_a", 0)});
  Spoken spoken(e, transcripts);
  Cleanup cleanup(spoken, e);
  return ProducerReading(std::move(spoken), std::move(cleanup), std::move(cuts));
}

}  // namespace VezuveVor::fixtures
