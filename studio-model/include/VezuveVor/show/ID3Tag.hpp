#pragma once
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace VezuveVor {

// The ID3v2.3 tag put in front of the MP3 files for podcast hosts: title, show, number, genre
// "Podcast", cover and a chapter table. The same record always gives the same bytes.
struct ID3Tag {
  struct Chapter {
    std::string title;
    std::uint32_t start = 0;  // milliseconds from the beginning of the audio
    std::uint32_t end = 0;
    bool operator==(const Chapter&) const = default;
  };

  // The chapter table's entry count is one byte; later chapters are left out.
  static constexpr std::size_t maxChapters = 255;
  // The synchsafe size field of the header holds 28 bits.
  static constexpr std::size_t largestFrames = (std::size_t{1} << 28) - 1;

  std::string title;
  std::string show;
  std::optional<std::int64_t> number;
  std::optional<std::vector<std::uint8_t>> cover;  // JPEG or PNG
  std::vector<Chapter> chapters;

  // The complete tag, header and frames; refused when the frames outgrow the size field.
  std::expected<std::vector<std::uint8_t>, std::string> bytes() const { return bytes(largestFrames); }
  // The same with a smaller bound on the frames' length, so the refusal can be checked cheaply.
  std::expected<std::vector<std::uint8_t>, std::string> bytes(std::size_t largest) const;

  bool operator==(const ID3Tag&) const = default;
};

}  // namespace VezuveVor
