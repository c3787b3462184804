#pragma once
// Text helpers of the engine.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ostrel::util {

// The text unchanged when it has at most max characters (Unicode scalar values), otherwise its
// first max characters followed by "…". Never cuts inside a character.
std::string clamp(std::string_view text, std::size_t max);

// Number of Unicode scalar values in UTF-8 text (invalid bytes count one each).
std::size_t characters(std::string_view text);

// Text without white space at both ends (ASCII and Unicode white space).
std::string trim(std::string_view text);

// Whether the text holds nothing but white space.
bool blank(std::string_view text);

// A new random version-4 UUID in lower-case text, from the system's random source.
std::string uuid();
// The UUID text for 16 given bytes (version and variant bits set).
std::string uuidFrom(std::array<std::uint8_t, 16> bytes);

// Text with every byte sequence that is not UTF-8 replaced by U+FFFD.
std::string lossyUtf8(std::string_view text);

}  // namespace ostrel::util
