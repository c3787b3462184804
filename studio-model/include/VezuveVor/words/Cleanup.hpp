#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "VezuveVor/time/Cut.hpp"
#include "VezuveVor/time/FrameRange.hpp"
#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/words/Spoken.hpp"

namespace VezuveVor {

// The class of a sound event's text.
enum class SoundKind { cough, laugh, music, other };
SoundKind soundKind(std::string_view text);

// The places in the spoken words that a producer usually cleans up, most with the cut that
// removes exactly that stretch. A snapshot of one reading: indices refer to the Spoken value it
// was built from.
struct Cleanup {
  // Declared in the order that breaks ties between marks at one position.
  enum class Kind { retake, cough, pause, filler, marker, laugh };
  static constexpr std::array<Kind, 6> allCases{Kind::retake, Kind::cough,  Kind::pause,
                                                Kind::filler, Kind::marker, Kind::laugh};

  struct Mark {
    Kind kind = Kind::retake;
    std::vector<std::size_t> words;  // indices into Spoken::words, ascending
    std::int64_t start = 0;          // raw frames
    std::int64_t end = 0;
    std::optional<Cut> cut;
    bool operator==(const Mark&) const = default;
  };

  static constexpr std::int64_t longPause = 48000;  // the shortest silence marked as a pause
  static constexpr std::int64_t keptPause = 24000;  // silence left when a pause is cut, half each side

  std::vector<Mark> marks;

  Cleanup() = default;
  // A long pause is marked only where the voice activity of every voice take under its cut says
  // nobody speaks (a take whose source has no measured activity says nothing against it): where
  // the words and the voice activity disagree, nothing is marked.
  Cleanup(const Spoken& spoken, const Episode& episode, const VoiceActivity& activity = {});

  // The marks of one kind, in the marks' order.
  std::vector<Mark> marksOf(Kind kind) const;
  // The cut of every mark that has one, in the marks' order, not merged.
  std::vector<Cut> cuts() const;
  // A filler ("um", "Uh,", "hmm", "Ah", "aaah"; "er" only in an English episode or one of no
  // language, `Episode::language`).
  static bool isHesitation(std::string_view text, std::string_view language = {});

  bool operator==(const Cleanup&) const = default;
};

std::string_view toString(Cleanup::Kind kind);
std::optional<Cleanup::Kind> cleanupKind(std::string_view text);

}  // namespace VezuveVor
