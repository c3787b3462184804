#pragma once
// Readable test failure output for the word values.
#include <ostream>

#include "VezuveVor/time/Cut.hpp"
#include "VezuveVor/words/SpokenTimeline.hpp"
#include "VezuveVor/words/Transcript.hpp"
#include "VezuveVor/words/TranscriptError.hpp"

namespace VezuveVor {

inline void PrintTo(const Transcript::Word& word, std::ostream* out) {
  *out << '{' << '"' << word.text << "\" " << word.start << ".." << word.end << ' ' << name(word.kind) << " speaker "
       << word.speaker << '}';
}

inline void PrintTo(const TranscriptError& error, std::ostream* out) {
  if (error.kind == TranscriptError::Kind::newerFormat)
    *out << "newerFormat(" << error.format << ')';
  else
    *out << "damaged(\"" << error.text << "\")";
}

inline void PrintTo(const Cut& cut, std::ostream* out) { *out << "Cut{" << cut.start << ", " << cut.end << '}'; }

inline void PrintTo(const ClosedRange& range, std::ostream* out) {
  *out << '[' << range.first << "..." << range.last << ']';
}

inline void PrintTo(const SpokenWord& word, std::ostream* out) {
  *out << "{" << word.take.value << " \"" << word.text << "\" " << word.start << ".." << word.end << " speaker "
       << word.speaker << '}';
}

}  // namespace VezuveVor
