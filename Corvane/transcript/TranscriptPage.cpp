/*
 * Builds the page of paragraphs and pieces from the spoken words, their cleanup marks, the cuts
 * and the placed sounds. The constructor first indexes the marks by word and by frame, then walks
 * each paragraph once, turning words into pieces and collecting the kinds of marks it meets. The
 * filter, the hiding of cut pieces and the test for remaining words follow in that order, and each
 * may drop the paragraph. Piece positions depend on what survives, so they hold only for the page
 * they were taken from.
 */
#include "TranscriptPage.hpp"

#include "ClockText.hpp"

#include "VezuveVor/time/TimeMap.hpp"

#include <algorithm>
#include <cstdint>
#include <set>
#include <unordered_map>
#include <utility>

namespace Corvane {

using VezuveVor::Cleanup;
using VezuveVor::Cut;
using VezuveVor::Spoken;
using VezuveVor::SpokenWord;
using VezuveVor::TimeMap;
using VezuveVor::Track;
using Kind = TranscriptPage::Kind;
using Piece = TranscriptPage::Piece;

Piece Piece::spoken(std::size_t word, std::string text, bool cut, std::optional<Kind> marked) {
  Piece piece;
  piece.type = Type::word;
  piece.word = word;
  piece.text = std::move(text);
  piece.cut = cut;
  piece.marked = marked;
  return piece;
}

Piece Piece::noise(std::size_t word, Kind kind, bool cut) {
  Piece piece;
  piece.type = Type::sound;
  piece.word = word;
  piece.sound = kind;
  piece.cut = cut;
  return piece;
}

// Built as a spoken piece and then retyped, so the type must be set after the call.
Piece Piece::heard(std::size_t word, std::string text, bool cut) {
  Piece piece = spoken(word, std::move(text), cut, std::nullopt);
  piece.type = Type::heard;
  return piece;
}

// A pause keeps its state in isCut and leaves cut alone; removed() reads the field that fits the
// type.
Piece Piece::pause(std::int64_t tenths, std::optional<Cut> removal, bool isCut) {
  Piece piece;
  piece.type = Type::pause;
  piece.tenths = tenths;
  piece.removal = removal;
  piece.isCut = isCut;
  return piece;
}

Piece Piece::retake(bool cut) {
  Piece piece;
  piece.type = Type::retake;
  piece.cut = cut;
  return piece;
}

Piece Piece::placed(std::string label) {
  Piece piece;
  piece.type = Type::placed;
  piece.text = std::move(label);
  return piece;
}

// A placed sound counts as present even beside cut words, so hiding the cuts leaves its label in
// the pieces.
bool Piece::removed() const {
  switch (type) {
    case Type::pause: return isCut;
    case Type::placed: return false;
    default: return cut;
  }
}

std::size_t TranscriptPage::pieceCount() const {
  std::size_t count = 0;
  for (const Paragraph& paragraph : paragraphs) count += paragraph.pieces.size();
  return count;
}

namespace {

// Halving the difference rather than the sum avoids overflow on large frames; 100 and 201 give
// 150. Words and pauses count as cut by this one frame, so a cut that only grazes an edge does not
// strike them.
std::int64_t middle(std::int64_t start, std::int64_t end) { return start + (end - start) / 2; }

// One bit per kind in eight bits: a kind whose value is 8 or more would be lost in the conversion
// and match no filter.
std::uint8_t bit(Kind kind) { return std::uint8_t(1u << unsigned(kind)); }

// The marks by word and by frame, made once per page so the pass over the words only looks up.
// Vectors by word index stand for the maps; a later mark overwrites an earlier one.
struct MarkIndex {
  // Holds one kind per word, the last one written, while wordKinds gathers them all. A word marked
  // first as filler and then as retake shows as retake but is found under either filter.
  std::vector<std::optional<Kind>> markedWords;
  std::vector<std::optional<Kind>> soundWords;
  std::vector<bool> retakeEnds;
  std::unordered_map<std::int64_t, const Cleanup::Mark*> pauseMarks;
  std::vector<std::uint8_t> wordKinds;
  std::vector<std::int64_t> markers;  // starts of the marker marks, ascending

  MarkIndex(const Cleanup& cleanup, std::size_t words)
      : markedWords(words), soundWords(words), retakeEnds(words, false), wordKinds(words, 0) {
    for (const Cleanup::Mark& mark : cleanup.marks) {
      for (std::size_t word : mark.words) {
        // Marks may name words past the end of the list; skipping them keeps the vector accesses
        // in range.
        if (word >= words) continue;
        wordKinds[word] |= bit(mark.kind);
        if (mark.kind == Kind::retake || mark.kind == Kind::filler)
          markedWords[word] = mark.kind;
        else if (mark.kind != Kind::pause && mark.kind != Kind::marker)
          soundWords[word] = mark.kind;
      }
      if (mark.kind == Kind::retake && !mark.words.empty()) {
        // The words of a mark need not be in order, so the end of the retake is the highest index,
        // not the last entry.
        const std::size_t last = *std::max_element(mark.words.begin(), mark.words.end());
        if (last < words) retakeEnds[last] = true;
      }
      // Stores a pointer into cleanup.marks, so the cleanup must outlive this index and stay
      // unchanged.
      if (mark.kind == Kind::pause) pauseMarks[mark.start] = &mark;
      if (mark.kind == Kind::marker) markers.push_back(mark.start);
    }
    // The constructor's binary search for markers relies on this order.
    std::sort(markers.begin(), markers.end());
  }

  // Matches the exact frame: a pause is found only if it starts where a word ends.
  const Cleanup::Mark* pauseAt(std::int64_t frame) const {
    const auto found = pauseMarks.find(frame);
    return found == pauseMarks.end() ? nullptr : found->second;
  }
};

struct Speaker {
  VezuveVor::EntityID track;
  std::int64_t speaker;
};

// For each voice track in order, its distinct speakers of spoken words, ascending.
std::vector<Speaker> speakers(const Spoken& spoken, const std::vector<const Track*>& voices) {
  std::unordered_map<VezuveVor::EntityID, std::set<std::int64_t>> byTrack;
  // Sounds are passed over, so a speaker with no spoken word gets no entry and shifts no one's
  // number.
  for (const SpokenWord& word : spoken.words)
    if (word.kind == VezuveVor::Transcript::Word::Kind::word) byTrack[word.track].insert(word.speaker);
  std::vector<Speaker> list;
  for (const Track* track : voices) {
    const auto found = byTrack.find(track->id);
    if (found == byTrack.end()) continue;
    for (std::int64_t number : found->second) list.push_back({track->id, number});
  }
  return list;
}

// Appends the pieces of one word in reading order: placed labels, the word or sound itself, the
// end of a retake, then the pause that follows.
void piecesOf(std::size_t index, const SpokenWord& word, bool cut, const MarkIndex& marks,
              const TranscriptPage::Placed& placed, const TimeMap& map, std::vector<Piece>& out) {
  if (const auto labels = placed.find(index); labels != placed.end())
    for (const std::string& label : labels->second) out.push_back(Piece::placed(label));
  if (word.kind == VezuveVor::Transcript::Word::Kind::sound) {
    if (marks.soundWords[index])
      out.push_back(Piece::noise(index, *marks.soundWords[index], cut));
    else
      out.push_back(Piece::heard(index, word.text, cut));
  } else {
    // A cut word drops its mark in the piece, yet its kinds still reach the filter through
    // wordKinds.
    out.push_back(Piece::spoken(index, word.text, cut, cut ? std::nullopt : marks.markedWords[index]));
  }
  if (marks.retakeEnds[index]) out.push_back(Piece::retake(cut));
  if (const Cleanup::Mark* pause = marks.pauseAt(word.end)) {
    // A pause mark without a proposed cut is never shown as cut, whatever the map says.
    const bool isCut = pause->cut && map.isCut(middle(pause->cut->start, pause->cut->end));
    // Multiplying before dividing keeps the tenths: 72000 frames give 720000 / 48000 = 15, and a
    // remainder is dropped.
    out.push_back(Piece::pause((pause->end - pause->start) * 10 / 48000, pause->cut, isCut));
  }
}

}  // namespace

TranscriptPage::TranscriptPage(const Spoken& spoken, const Cleanup& cleanup, const std::vector<Cut>& cuts,
                               const std::vector<Track>& tracks, const Placed& placed, std::optional<Kind> filter,
                               bool showCuts) {
  const TimeMap map(cuts);
  const std::vector<SpokenWord>& words = spoken.words;
  const MarkIndex marks(cleanup, words.size());
  std::vector<const Track*> voices;
  for (const Track& track : tracks)
    if (track.kind == Track::Kind::voice) voices.push_back(&track);
  const std::vector<Speaker> list = speakers(spoken, voices);

  std::vector<Piece> pieces;
  for (const Spoken::Paragraph& spokenParagraph : spoken.paragraphs) {
    const std::size_t first = spokenParagraph.words.lower;
    // Clamps a range that reaches past the words; one left empty is skipped, so words[first] and
    // words[end - 1] below exist.
    const std::size_t end = std::min(spokenParagraph.words.upper, words.size());
    if (first >= end) continue;

    pieces.clear();
    std::uint8_t kinds = 0;
    std::optional<std::size_t> anchor;
    for (std::size_t i = first; i < end; ++i) {
      const SpokenWord& word = words[i];
      const bool cut = map.isCut(middle(word.start, word.end));
      // The first word that is not cut gives the paragraph its time.
      if (!cut && !anchor) anchor = i;
      kinds |= marks.wordKinds[i];
      if (marks.pauseAt(word.end)) kinds |= bit(Kind::pause);
      piecesOf(i, word, cut, marks, placed, map, pieces);
    }
    const auto marker = std::lower_bound(marks.markers.begin(), marks.markers.end(), words[first].start);
    // Both ends count. With markers at 100 and 500, a paragraph from 200 to 480 finds 500, which
    // lies past its end, and gets no marker bit.
    if (marker != marks.markers.end() && *marker <= words[end - 1].end) kinds |= bit(Kind::marker);

    // Tested before cut pieces are erased, so a paragraph whose marked words are all cut still
    // passes with what remains of it.
    if (filter && !(kinds & bit(*filter))) continue;
    if (!showCuts) std::erase_if(pieces, [](const Piece& piece) { return piece.removed(); });
    // Also true for an empty list, so a paragraph with nothing left is dropped here.
    if (std::none_of(pieces.begin(), pieces.end(), [](const Piece& piece) { return piece.holdsWord(); })) continue;

    Paragraph paragraph;
    const auto speaker = std::find_if(list.begin(), list.end(), [&](const Speaker& entry) {
      return entry.track == spokenParagraph.track && entry.speaker == spokenParagraph.speaker;
    });
    // With fewer than two speakers on the page no paragraph carries a voice.
    if (list.size() >= 2 && speaker != list.end()) {
      const int i = int(speaker - list.begin());
      // Speakers sharing a track cannot be told apart by its name, so they get an empty name and
      // their list position as colour. If one track has speakers 0 and 1 and the next has speaker
      // 0, the numbers are 1, 2 and 3, and only the third takes its track's name and colour.
      const auto sharing = std::count_if(list.begin(), list.end(),
                                         [&](const Speaker& entry) { return entry.track == spokenParagraph.track; });
      const auto track = std::find_if(voices.begin(), voices.end(),
                                      [&](const Track* voice) { return voice->id == spokenParagraph.track; });
      if (sharing > 1)
        paragraph.voice = Voice{std::string(), i + 1, i};
      else
        paragraph.voice = Voice{(*track)->name, i + 1, (*track)->color};
    }
    // The time is on the edited timeline. A paragraph that is cut throughout has no anchor and
    // falls back to its first word.
    paragraph.time = clockText(map.edited(words[anchor.value_or(first)].start)).toStdString();
    // A copy, since the buffer is cleared and filled again for the next paragraph.
    paragraph.pieces = pieces;
    paragraphs.push_back(std::move(paragraph));
  }
}

}  // namespace Corvane
