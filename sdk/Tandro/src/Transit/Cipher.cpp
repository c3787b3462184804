/*
 * Wraps OpenSSL's AES-GCM and Ed25519, plus the system random source, behind functions that take
 * and return byte strings. Sealed text is the ciphertext with its 16-byte tag at the end, and
 * gcmOpen relies on that layout from gcmSeal. OpenSSL objects are freed by smart pointers, and
 * failure paths empty OpenSSL's error queue so that a later failureText does not report an old
 * error.
 */
#include "Tandro/Transit/Cipher.hpp"

#include "Tandry/Runtime/RandomSource.hpp"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <memory>

namespace Tandro::Cipher {
namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The key length alone picks the cipher; a null result makes both gcmSeal and gcmOpen refuse the
// key.
const EVP_CIPHER* gcmFor(std::size_t keyLength) {
  if (keyLength == 16) return EVP_aes_128_gcm();
  if (keyLength == 32) return EVP_aes_256_gcm();
  return nullptr;
}

const unsigned char* bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

}  // namespace

// Takes the oldest queued error, which is usually nearest the cause, and drops the rest. A zero
// code means that OpenSSL queued nothing, hence the fixed text.
std::string failureText() {
  unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return "the cipher failed";
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

// Five bytes of plaintext give 21 bytes: five of ciphertext and 16 of tag. A nonce must not be
// used twice with the same key, as GCM loses its protection then; the caller has to see to that.
std::expected<std::string, std::string> gcmSeal(std::string_view key, std::string_view nonce, std::string_view aad,
                                                std::string_view plaintext) {
  const EVP_CIPHER* cipher = gcmFor(key.size());
  if (!cipher || nonce.size() != 12) return std::unexpected(std::string("the key or nonce has the wrong size"));
  CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  std::string out(plaintext.size() + 16, '\0');
  int written = 0;
  int last = 0;
  auto* into = reinterpret_cast<unsigned char*>(out.data());
  // The steps run in order and stop at the first failure. Associated data goes in before the text,
  // with a null output because it is only authenticated, and the tag can be fetched only after the
  // final step.
  if (!context || EVP_EncryptInit_ex(context.get(), cipher, nullptr, bytes(key), bytes(nonce)) != 1 ||
      (!aad.empty() &&
       EVP_EncryptUpdate(context.get(), nullptr, &written, bytes(aad), static_cast<int>(aad.size())) != 1) ||
      EVP_EncryptUpdate(context.get(), into, &written, bytes(plaintext), static_cast<int>(plaintext.size())) != 1 ||
      EVP_EncryptFinal_ex(context.get(), into + written, &last) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, 16, into + plaintext.size()) != 1)
    return std::unexpected(failureText());
  return out;
}

std::expected<std::string, std::string> gcmOpen(std::string_view key, std::string_view nonce, std::string_view aad,
                                                std::string_view sealed) {
  const EVP_CIPHER* cipher = gcmFor(key.size());
  if (!cipher || nonce.size() != 12 || sealed.size() < 16)
    return std::unexpected(std::string("the key, nonce or text has the wrong size"));
  // Cannot wrap around, because shorter input was refused above. Exactly 16 bytes is a sealed
  // empty text.
  const std::size_t length = sealed.size() - 16;
  CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  std::string out(length, '\0');
  int written = 0;
  int last = 0;
  auto* into = reinterpret_cast<unsigned char*>(out.data());
  std::string tag(sealed.substr(length));
  // The tag must be set before the final step, since that is where it is compared. Until then the
  // decrypted bytes are unproven, so out is returned only when the whole chain has passed.
  if (!context || EVP_DecryptInit_ex(context.get(), cipher, nullptr, bytes(key), bytes(nonce)) != 1 ||
      (!aad.empty() &&
       EVP_DecryptUpdate(context.get(), nullptr, &written, bytes(aad), static_cast<int>(aad.size())) != 1) ||
      EVP_DecryptUpdate(context.get(), into, &written, bytes(sealed), static_cast<int>(length)) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, 16, tag.data()) != 1 ||
      EVP_DecryptFinal_ex(context.get(), into + written, &last) != 1) {
    ERR_clear_error();
    return std::unexpected(std::string("the tag does not check"));
  }
  return out;
}

// OpenSSL refuses a raw key of the wrong length, so the answer is simply whether a key object
// could be made.
bool isEd25519Key(std::string_view publicKey) {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytes(publicKey), publicKey.size()), EVP_PKEY_free);
  ERR_clear_error();
  return key != nullptr;
}

bool ed25519Verify(std::string_view publicKey, std::string_view message, std::string_view signature) {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytes(publicKey), publicKey.size()), EVP_PKEY_free);
  if (!key) {
    ERR_clear_error();
    return false;
  }
  // Ed25519 signatures are exactly 64 bytes; anything else never checks, and is never handed on.
  if (signature.size() != 64) return false;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  // No digest is named because Ed25519 does its own hashing, and the message is verified in a
  // single call. Only a result of 1 counts, as OpenSSL may also return negative values on errors.
  bool good = context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
              EVP_DigestVerify(context.get(), bytes(signature), signature.size(), bytes(message), message.size()) == 1;
  ERR_clear_error();
  return good;
}

std::string randomBytes(std::size_t count) {
  std::string out(count, '\0');
  Tandry::Runtime::systemRandom()->fill(reinterpret_cast<unsigned char*>(out.data()), count);
  return out;
}

}  // namespace Tandro::Cipher
