#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace Tandro {

// AES-GCM (a 16- or 32-byte key, a 12-byte nonce, a 16-byte tag), Ed25519 checks and random bytes
// through OpenSSL. Byte strings are held in std::string.
namespace Cipher {

// The ciphertext followed by its tag.
std::expected<std::string, std::string> gcmSeal(std::string_view key, std::string_view nonce, std::string_view aad,
                                                std::string_view plaintext);
// The plaintext, or a failure when the tag does not check.
std::expected<std::string, std::string> gcmOpen(std::string_view key, std::string_view nonce, std::string_view aad,
                                                std::string_view sealed);
// Whether the signature is the key's over the message; any length of signature is looked at safely.
bool ed25519Verify(std::string_view publicKey, std::string_view message, std::string_view signature);
// Whether the bytes make an Ed25519 public key.
bool isEd25519Key(std::string_view publicKey);
std::string randomBytes(std::size_t count);
// The reason OpenSSL last gave, emptied from its queue.
std::string failureText();

}  // namespace Cipher
}  // namespace Tandro
