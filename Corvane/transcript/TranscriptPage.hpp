#pragma once

#include "VezuveVor/document/Track.hpp"
#include "VezuveVor/time/Cut.hpp"
#include "VezuveVor/words/Cleanup.hpp"
#include "VezuveVor/words/Spoken.hpp"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Corvane {

// What the transcript editor shows: the episode's spoken paragraphs as runs of pieces (words,
// sounds, long pauses, retake signs and the names of sounds placed at a word), under a filter of
// one cleanup kind and a switch that shows or hides what is cut. Built in one pass from values;
// it holds no reference to the episode. Positions are raw frames; a word index is an index into
// `Spoken::words`.
struct TranscriptPage {
  using Kind = VezuveVor::Cleanup::Kind;
  // Labels of the sounds pinned at a word, by word index, in clip order.
  using Placed = std::map<std::size_t, std::vector<std::string>>;

  struct Voice {
    std::string name;  // empty when the track carries several speakers
    int number = 1;    // 1-based place in the page's speaker list
    int color = 0;     // palette number
    bool operator==(const Voice&) const = default;
  };

  struct Piece {
    enum class Type { word, sound, heard, pause, retake, placed };
    Type type = Type::word;
    std::size_t word = 0;          // word, sound, heard: the word index
    std::string text;              // word and heard: the text; placed: the label
    bool cut = false;              // word, sound, heard, retake: lies in a cut
    std::optional<Kind> marked;    // word: retake or filler when marked and not cut
    Kind sound = Kind::cough;      // sound: cough or laugh
    std::int64_t tenths = 0;       // pause: its length in tenths of a second
    std::optional<VezuveVor::Cut> removal;  // pause: the cut that would remove it
    bool isCut = false;            // pause: that cut is applied

    static Piece spoken(std::size_t word, std::string text, bool cut, std::optional<Kind> marked);
    static Piece noise(std::size_t word, Kind kind, bool cut);
    static Piece heard(std::size_t word, std::string text, bool cut);
    static Piece pause(std::int64_t tenths, std::optional<VezuveVor::Cut> removal, bool isCut);
    static Piece retake(bool cut);
    static Piece placed(std::string label);

    // Whether the piece counts as cut (a placed label never does).
    bool removed() const;
    // word, sound and heard pieces stand for a spoken word.
    bool holdsWord() const { return type == Type::word || type == Type::sound || type == Type::heard; }
    bool operator==(const Piece&) const = default;
  };

  struct Paragraph {
    std::optional<Voice> voice;  // none when the page shows no speakers
    std::string time;            // clock text of the anchor word on the edited time line
    std::vector<Piece> pieces;
    bool operator==(const Paragraph&) const = default;
  };

  std::vector<Paragraph> paragraphs;

  TranscriptPage() = default;
  TranscriptPage(const VezuveVor::Spoken& spoken, const VezuveVor::Cleanup& cleanup,
                 const std::vector<VezuveVor::Cut>& cuts, const std::vector<VezuveVor::Track>& tracks,
                 const Placed& placed, std::optional<Kind> filter, bool showCuts);

  // Every piece of every paragraph, in order: the positions the editor's selection counts.
  std::size_t pieceCount() const;

  bool operator==(const TranscriptPage&) const = default;
};

}  // namespace Corvane
