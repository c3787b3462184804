#pragma once
// What the commands that make an MP3 tag read from their options: the episode number and the
// cover picture.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "VezuveVor/show/ID3Tag.hpp"

// An episode number: a whole number from 0, nothing else.
inline std::optional<std::int64_t> episodeNumber(std::string_view text) {
  std::int64_t number = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size() || number < 0) return std::nullopt;
  return number;
}

// The bytes of a cover picture, which must be a JPEG or PNG file that fits the tag; a message
// when it is not.
inline std::expected<std::vector<std::uint8_t>, std::string> coverPicture(const std::filesystem::path& file) {
  std::error_code kind;
  if (!std::filesystem::is_regular_file(file, kind)) return std::unexpected("cannot read the cover " + file.string());
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::unexpected("cannot read the cover " + file.string());
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::unexpected("cannot read the cover " + file.string());
  static constexpr std::uint8_t jpeg[] = {0xFF, 0xD8, 0xFF};
  static constexpr std::uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  auto startsWith = [&](std::span<const std::uint8_t> magic) {
    return bytes.size() > magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
  };
  if (!startsWith(jpeg) && !startsWith(png))
    return std::unexpected("the cover must be a JPEG or PNG picture: " + file.string());
  // A picture too large for the tag is refused here, before any other work.
  VezuveVor::ID3Tag trial;
  trial.cover = bytes;
  if (auto fits = trial.bytes(); !fits) return std::unexpected(fits.error() + ": " + file.string());
  return bytes;
}
