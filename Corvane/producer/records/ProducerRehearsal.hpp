#pragma once

#include "RecordCodec.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace Corvane {

// The result of rehearsing one part of the plan aloud, kept in the episode's thread.
struct ProducerRehearsal {
  std::string part;      // the part's title, may be empty
  std::int64_t number = 1;  // its place in the plan, from 1
  std::int64_t length = 0;  // frames at 48,000 a second
  std::optional<std::int64_t> wordsPerMinute;
  std::optional<std::string> crutch;
  std::int64_t crutchCount = 0;

  // "Rehearsal · Intro", or "Rehearsal · Part 3" for a part without a title.
  std::string title() const;
  // "4:32 · 142 words a minute · “um” 7 times": the length, the pace and the crutch, each when known.
  std::string detail() const;

  RecordCodec::Json toJson() const;
  static RecordCodec::Read<ProducerRehearsal> fromJson(const RecordCodec::Json& json);

  bool operator==(const ProducerRehearsal&) const = default;
};

}  // namespace Corvane
