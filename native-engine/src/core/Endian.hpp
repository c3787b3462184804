/*
 * Stores and loads integers byte by byte in a fixed order, so the pointers need no alignment. The
 * 64-bit forms are built from two 32-bit halves, high half first.
 */
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>

namespace cv {

inline void put_be32(unsigned char* p, std::uint32_t v) {
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
}
inline void put_be64(unsigned char* p, std::uint64_t v) {
  put_be32(p, static_cast<std::uint32_t>(v >> 32));
  put_be32(p + 4, static_cast<std::uint32_t>(v));
}
inline std::uint32_t get_be32(const unsigned char* p) {
  // Each byte is widened before its shift: as a promoted int, a first byte of 0x80 or more would
  // reach the sign bit.
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}
inline std::uint64_t get_be64(const unsigned char* p) { return (std::uint64_t{get_be32(p)} << 32) | get_be32(p + 4); }
inline void put_le16(unsigned char* p, std::int16_t v) {
  // Taken as unsigned bits first: -2 becomes 0xFFFE and is stored as FE FF, which get_le16 turns
  // back into -2.
  const auto u = static_cast<std::uint16_t>(v);
  p[0] = static_cast<unsigned char>(u);
  p[1] = static_cast<unsigned char>(u >> 8);
}
inline std::int16_t get_le16(const unsigned char* p) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}
inline void put_le32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

static_assert(std::endian::native == std::endian::little, "samples are stored in native little-endian order");

}  // namespace cv
