#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace Tandro {

// The sender of HPKE (RFC 9180) in base mode with DHKEM(X25519, HKDF-SHA256), HKDF-SHA256 and
// AES-128-GCM, composed on OpenSSL's X25519, HKDF and AES-GCM. Byte strings are held in
// std::string.
namespace HPKE {

struct Sealed {
  std::string enc;         // the encapsulated key, 32 bytes
  std::string ciphertext;  // the sealed text and its 16-byte tag
  // The schedule, for checks against published vectors.
  std::string sharedSecret;
  std::string keyScheduleContext;
  std::string secret;
  std::string key;
  std::string baseNonce;
};

// Seals one message (sequence number 0) to the recipient's raw X25519 public key. The ephemeral
// private key is fresh unless one is given (32 raw bytes; tests). Failure: the library's reason.
std::expected<Sealed, std::string> sealBase(std::string_view recipient, std::string_view info, std::string_view aad,
                                            std::string_view plaintext,
                                            std::optional<std::string_view> ephemeral = std::nullopt);

// HKDF-SHA256 in its two halves, as HPKE labels them.
std::expected<std::string, std::string> extract(std::string_view salt, std::string_view ikm);
std::expected<std::string, std::string> expand(std::string_view prk, std::string_view info, std::size_t length);

}  // namespace HPKE
}  // namespace Tandro
