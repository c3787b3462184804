/*
 * Hashes a file piece by piece through OpenSSL and returns the digest as hex text, so memory use
 * does not grow with the file. Any early return frees the digest context through its owner.
 */
#include "Digest.hpp"

#include <fstream>
#include <memory>
#include <vector>

#include <openssl/evp.h>

namespace StudioAudio::Models {

std::optional<std::string> Digest::ofFile(const std::filesystem::path& file, Kind kind, std::stop_token stop) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  std::ifstream in(file, std::ios::binary);
  if (error || !in) return std::nullopt;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), kind == Kind::sha256 ? EVP_sha256() : EVP_sha1(), nullptr) != 1)
    return std::nullopt;
  if (kind == Kind::gitBlob) {
    // For a 12-byte file this is "blob 12"; it has to be hashed ahead of the content, or the
    // result would be a plain SHA-1.
    const std::string head = "blob " + std::to_string(size);
    EVP_DigestUpdate(context.get(), head.c_str(), head.size() + 1);  // with its NUL
  }
  std::vector<char> buffer(1 << 20);
  while (in) {
    if (stop.stop_requested()) return std::nullopt;
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    // The last read usually hits the end and fails while still delivering bytes, so the count
    // decides, not the stream's state.
    if (in.gcount() > 0) EVP_DigestUpdate(context.get(), buffer.data(), static_cast<std::size_t>(in.gcount()));
  }
  // Leaving the loop without reaching the end means a read error, and a digest of part of the file
  // must not be returned.
  if (!in.eof()) return std::nullopt;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) return std::nullopt;
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < length; ++i) {
    // High half first: the byte 0x3f becomes "3f".
    out.push_back(hex[digest[i] >> 4]);
    out.push_back(hex[digest[i] & 15]);
  }
  return out;
}

}  // namespace StudioAudio::Models
