#pragma once
#include <cstdint>
#include <string>

namespace VezuveVor {

// Why a transcript document could not be read or written.
struct TranscriptError {
  enum class Kind {
    newerFormat,  // written by a newer version; `format` holds the document's number
    damaged,      // not a transcript, breaks a rule or cannot be serialised; `text` says why
  };

  Kind kind = Kind::damaged;
  std::int64_t format = 0;
  std::string text;

  static TranscriptError newer(std::int64_t format) { return {Kind::newerFormat, format, {}}; }
  static TranscriptError damage(std::string text) { return {Kind::damaged, 0, std::move(text)}; }

  bool operator==(const TranscriptError&) const = default;
};

}  // namespace VezuveVor
