#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The clock texts the Producer reads and writes back: m:ss under an hour, h:mm:ss from an hour.
namespace VezuveVor::ProducerClock {

std::string text(std::int64_t frames);
// Frames as seconds with one decimal ("1.5").
std::string seconds(std::int64_t frames);
// Parses "90", "1:30", "1:02:03" or "1:30.5" back into frames; none for anything else.
std::optional<std::int64_t> frames(std::string_view text);

}  // namespace VezuveVor::ProducerClock
