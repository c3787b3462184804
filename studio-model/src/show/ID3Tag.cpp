/*
 * Writes an ID3 version 2.3 tag with titles, number, cover and chapters. The frames are gathered
 * first, because the header before them must state their total size, and a total over the limit
 * gives an error instead of a tag. Each helper appends to a byte buffer, so the order of calls is
 * the order in the file.
 */
#include "VezuveVor/show/ID3Tag.hpp"

#include <unicode/unistr.h>

#include <string_view>

#include "VezuveVor/base/RuleTexts.hpp"

namespace VezuveVor {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Highest byte first: 300 becomes 00 00 01 2C.
void put32(Bytes& to, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) to.push_back(std::uint8_t(value >> shift));
}

void putText(Bytes& to, std::string_view text) {
  for (char c : text) to.push_back(std::uint8_t(c));
}

// Encoding 01, byte order mark FF FE, UTF-16 little-endian code units, no terminator.
Bytes textBody(std::string_view text) {
  Bytes body{0x01, 0xFF, 0xFE};
  auto units = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
  for (int32_t i = 0; i < units.length(); ++i) {
    char16_t unit = units.charAt(i);
    body.push_back(std::uint8_t(unit & 0xFF));
    body.push_back(std::uint8_t(unit >> 8));
  }
  return body;
}

// The size counts the body alone, without the ten bytes of identifier, size and flags. It is a
// plain 32-bit number here, unlike the size in the tag's header.
void putFrame(Bytes& to, std::string_view id, const Bytes& body) {
  putText(to, id);
  put32(to, std::uint32_t(body.size()));
  to.push_back(0);
  to.push_back(0);
  to.insert(to.end(), body.begin(), body.end());
}

// The picture's type from its first bytes; JPEG unless the bytes say PNG.
std::string_view mimeType(const Bytes& picture) {
  static constexpr std::uint8_t png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (picture.size() >= sizeof png && std::equal(std::begin(png), std::end(png), picture.begin())) return "image/png";
  return "image/jpeg";
}

// The contents frame and the chapter frames refer to each other by this text, so both must take it
// from here with the same index.
std::string elementID(std::size_t index) { return "chp" + std::to_string(index); }

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> ID3Tag::bytes(std::size_t largest) const {
  // A caller may lower the limit but not raise it past what the format allows.
  largest = std::min(largest, largestFrames);
  // A cover alone can outgrow what the header can state; refuse before copying it.
  if (cover && cover->size() > largest) return std::unexpected(std::string(ruleTexts::tagTooLarge));

  Bytes frames;
  if (!title.empty()) putFrame(frames, "TIT2", textBody(title));
  if (!show.empty()) {
    putFrame(frames, "TPE1", textBody(show));
    putFrame(frames, "TALB", textBody(show));
  }
  if (number) putFrame(frames, "TRCK", textBody(std::to_string(*number)));
  putFrame(frames, "TCON", textBody("Podcast"));
  if (cover) {
    // Text encoding 0, one byte per character, which suits the plain type name and the empty
    // description.
    Bytes body{0x00};
    putText(body, mimeType(*cover));
    body.push_back(0x00);
    body.push_back(0x03);  // front cover
    body.push_back(0x00);  // empty description
    body.insert(body.end(), cover->begin(), cover->end());
    putFrame(frames, "APIC", body);
  }
  // Chapters past the maximum are dropped without an error. The same n must bound both loops,
  // since the contents frame states it as a count in one byte.
  const std::size_t n = std::min(chapters.size(), maxChapters);
  if (n > 0) {
    Bytes toc;
    putText(toc, "toc");
    toc.push_back(0x00);
    toc.push_back(0x03);  // top-level and ordered
    toc.push_back(std::uint8_t(n));
    for (std::size_t i = 0; i < n; ++i) {
      putText(toc, elementID(i));
      toc.push_back(0x00);
    }
    putFrame(frames, "CTOC", toc);
    for (std::size_t i = 0; i < n; ++i) {
      Bytes chap;
      putText(chap, elementID(i));
      chap.push_back(0x00);
      put32(chap, chapters[i].start);
      put32(chap, chapters[i].end);
      // All bits set in the two byte offsets tells players to go by the times above.
      put32(chap, 0xFFFFFFFF);
      put32(chap, 0xFFFFFFFF);
      // The title is a whole frame nested in the chapter's body, so it must be added before the
      // chapter is measured and written.
      putFrame(chap, "TIT2", textBody(chapters[i].title));
      putFrame(frames, "CHAP", chap);
    }
  }
  if (frames.size() > largest) return std::unexpected(std::string(ruleTexts::tagTooLarge));

  Bytes tag{'I', 'D', '3', 0x03, 0x00, 0x00};
  const std::size_t size = frames.size();
  // The header's size holds seven bits per byte, so that no byte has its top bit set: 300 becomes
  // 00 00 02 2C, as 2 * 128 + 44.
  for (int shift = 21; shift >= 0; shift -= 7) tag.push_back(std::uint8_t((size >> shift) & 0x7F));
  tag.insert(tag.end(), frames.begin(), frames.end());
  return tag;
}

}  // namespace VezuveVor
