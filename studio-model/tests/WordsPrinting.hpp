#pragma once
// Readable test failure output for the word values.
#include <ostream>

#include "VezuveVor/Transcript.hpp"
#include "VezuveVor/TranscriptError.hpp"

namespace VezuveVor {

inline void PrintTo(const Transcript::Word& word, std::ostream* out) {
  *out << '{' << '"' << word.text << "\" " << word.start << ".." << word.end << ' ' << name(word.kind)
       << " speaker " << word.speaker << '}';
}

inline void PrintTo(const TranscriptError& error, std::ostream* out) {
  if (error.kind == TranscriptError::Kind::newerFormat)
    *out << "newerFormat(" << error.format << ')';
  else
    *out << "damaged(\"" << error.text << "\")";
}

} // namespace VezuveVor
