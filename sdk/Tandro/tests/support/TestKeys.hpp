/*
 * Generates fresh Ed25519 or X25519 pairs through OpenSSL and keeps both halves as raw 32-byte
 * strings, from which signatures and base64url texts are derived on demand. The pair does not
 * record its key type, so the caller has to remember which factory made it. Two free functions
 * convert between bytes and hex.
 */
#pragma once

#include "Tandro/Transit/Transit.hpp"

#include <openssl/evp.h>

#include <memory>
#include <string>

namespace Tandro::Testing {

// Raw key pairs for tests: Ed25519 signing keys and X25519 list keys.
struct KeyPair {
  std::string privateKey;
  std::string publicKey;

  static KeyPair make(int type) {
    EVP_PKEY* key = nullptr;
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(EVP_PKEY_CTX_new_id(type, nullptr),
                                                                        EVP_PKEY_CTX_free);
    EVP_PKEY_keygen_init(context.get());
    EVP_PKEY_keygen(context.get(), &key);
    KeyPair pair{std::string(32, '\0'), std::string(32, '\0')};
    std::size_t length = 32;
    EVP_PKEY_get_raw_private_key(key, reinterpret_cast<unsigned char*>(pair.privateKey.data()), &length);
    // The call above also writes the size through this variable, so the buffer's capacity is
    // stated again.
    length = 32;
    EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char*>(pair.publicKey.data()), &length);
    EVP_PKEY_free(key);
    return pair;
  }
  static KeyPair signing() { return make(EVP_PKEY_ED25519); }
  static KeyPair listKey() { return make(EVP_PKEY_X25519); }

  // Reads the private half as an Ed25519 seed whatever made the pair, so it belongs with pairs
  // from signing().
  std::string sign(const std::string& message) const {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr,
                                     reinterpret_cast<const unsigned char*>(privateKey.data()), 32),
        EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // No digest is named because Ed25519 does its own hashing and takes the whole message in one
    // call.
    EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get());
    std::string signature(64, '\0');
    std::size_t length = 64;
    EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                   reinterpret_cast<const unsigned char*>(message.data()), message.size());
    return signature;
  }
  std::string publicText() const { return Transit::encodeBase64URL(publicKey); }
  std::string privateText() const { return Transit::encodeBase64URL(privateKey); }
};

inline std::string fromHex(std::string_view hex) {
  std::string out;
  // Takes two digits at a time; an unpaired last digit is dropped, so "0aff7" gives the bytes 0a
  // and ff.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

inline std::string toHex(std::string_view bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  // Unsigned, so that bytes from 0x80 up index the table correctly: 0xaf gives 10 and 15, hence
  // "af".
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

}  // namespace Tandro::Testing
