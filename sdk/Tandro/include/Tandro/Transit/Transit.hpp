#pragma once

#include "Tandro/Transit/TransitError.hpp"
#include "Tandro/Transit/WireJSON.hpp"

#include <expected>
#include <string>
#include <string_view>

// Formats and cryptography of one sealed value.
namespace Tandro::Transit {

// base64url without "=" padding.
std::string encodeBase64URL(std::string_view bytes);
// Trailing "=" dropped, then only the URL-safe alphabet; a length that leaves 1 over 4 is refused.
std::expected<std::string, TransitError> decodeBase64URL(std::string_view text);
std::string randomBytes(std::size_t count);
// "t", a digit 1 to 9, then up to five digits.
bool isKeyID(std::string_view text);

// "tdt1." and base64url of nonce, ciphertext and tag: the value's compact text sealed under the
// 32-byte key with AES-GCM, bound to the place's concrete pointer.
std::expected<std::string, TransitError> seal(std::string_view key, const std::string& pointer, const WireJSON& value);
// The value a sealed text holds, when it opens under the key at that pointer.
std::expected<WireJSON, TransitError> open(std::string_view key, const std::string& pointer, std::string_view text);

}  // namespace Tandro::Transit
