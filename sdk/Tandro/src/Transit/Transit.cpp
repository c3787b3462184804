/*
 * Seals single JSON values into text fields and opens them again with AES-GCM, using the request's
 * symmetric key. A sealed field is the prefix followed by base64url of nonce, ciphertext and tag.
 * The field's pointer is authenticated with it, so seal and open must be given the same key and
 * the same pointer.
 */
#include "Tandro/Transit/Transit.hpp"

#include "Tandro/Texts.hpp"
#include "Tandro/Transit/Cipher.hpp"
#include "Tandry/Text/Base64.hpp"

namespace Tandro::Transit {
namespace {

constexpr std::string_view sealedPrefix = "tdt1.";

// The explicit length 5 keeps the zero byte after "tdt1", at which a plain C string would end.
std::string associatedData(const std::string& pointer) { return std::string("tdt1\0", 5) + pointer; }

}  // namespace

std::string encodeBase64URL(std::string_view bytes) { return Tandry::base64URLEncoded(bytes); }

// Accepts text with or without padding, but refuses "+" and "/" from the standard alphabet. The
// text is mapped to that alphabet and padded again for the shared decoder.
std::expected<std::string, TransitError> decodeBase64URL(std::string_view text) {
  const TransitError refused{TransitError::Code::malformed, std::string(Texts::notBase64URL)};
  while (!text.empty() && text.back() == '=') text.remove_suffix(1);
  std::string standard;
  standard.reserve(text.size() + 3);
  for (char c : text) {
    if (c == '-')
      standard.push_back('+');
    else if (c == '_')
      standard.push_back('/');
    else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
      standard.push_back(c);
    else
      return std::unexpected(refused);
  }
  // Four characters carry three bytes, so a remainder of one holds six bits, too few for a byte.
  if (standard.size() % 4 == 1) return std::unexpected(refused);
  while (standard.size() % 4 != 0) standard.push_back('=');
  auto decoded = Tandry::base64Decoded(standard);
  if (!decoded) return std::unexpected(refused);
  return *decoded;
}

std::string randomBytes(std::size_t count) { return Cipher::randomBytes(count); }

// Takes "t" and a number of one to six digits without a leading zero: "t1" and "t999999" pass,
// "t0" and "t01" do not.
bool isKeyID(std::string_view text) {
  if (text.size() < 2 || text.size() > 7 || text[0] != 't' || text[1] < '1' || text[1] > '9') return false;
  for (char c : text.substr(2))
    if (c < '0' || c > '9') return false;
  return true;
}

std::expected<std::string, TransitError> seal(std::string_view key, const std::string& pointer, const WireJSON& value) {
  const std::string nonce = randomBytes(12);
  // The nonce is drawn anew for each value, since GCM must not reuse one under the same key; it
  // travels in front of the ciphertext for open to find.
  auto sealed = Cipher::gcmSeal(key, nonce, associatedData(pointer), value.written());
  if (!sealed) return std::unexpected(TransitError{TransitError::Code::malformed, pointer + ": " + sealed.error()});
  return std::string(sealedPrefix) + encodeBase64URL(nonce + *sealed);
}

std::expected<WireJSON, TransitError> open(std::string_view key, const std::string& pointer, std::string_view text) {
  auto unopenable = [&](std::string_view reason) {
    return std::unexpected(TransitError{TransitError::Code::unopenable, pointer + std::string(reason)});
  };
  if (!text.starts_with(sealedPrefix)) return unopenable(Texts::isNotEncryptedField);
  auto decoded = decodeBase64URL(text.substr(sealedPrefix.size()));
  if (!decoded) return unopenable(Texts::isNotEncryptedField);
  // 28 is the 12-byte nonce plus the 16-byte GCM tag, so the substr calls below stay in range.
  if (decoded->size() < 28) return unopenable(Texts::tooShortToBeEncrypted);
  std::string_view bytes(*decoded);
  auto plain = Cipher::gcmOpen(key, bytes.substr(0, 12), associatedData(pointer), bytes.substr(12));
  if (!plain) return unopenable(Texts::doesNotOpen);
  auto value = WireJSON::read(*plain);
  if (!value) return unopenable(Texts::opensToNoJSON);
  return std::move(*value);
}

}  // namespace Tandro::Transit
