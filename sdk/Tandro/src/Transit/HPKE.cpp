/*
 * Encrypts one message to an X25519 public key with HPKE in base mode. sealBase agrees on a secret
 * between an ephemeral key and the recipient, runs it through labelled HKDF-SHA256 steps to get a
 * key and nonce, and seals with AES-GCM. The labels, suite strings and order of joined bytes are
 * fixed by the standard; changing one gives output that the recipient cannot open.
 */
#include "Tandro/Transit/HPKE.hpp"

#include "Tandro/Transit/Cipher.hpp"

#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>

#include <memory>

namespace Tandro::HPKE {
namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using KeyContext = std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)>;

// Both suite strings contain zero bytes, so their lengths are given explicitly; without them the
// string would end at the first zero.
const std::string kemSuite("KEM\x00\x20", 5);
const std::string hpkeSuite("HPKE\x00\x20\x00\x01\x00\x01", 10);

std::string openSSLReason() { return Cipher::failureText(); }

// The mode decides which inputs count: extracting uses the salt and ignores info, while expanding
// does the reverse.
std::expected<std::string, std::string> hkdf(int mode, std::string_view salt, std::string_view key,
                                             std::string_view info, std::size_t length) {
  std::unique_ptr<EVP_KDF, decltype(&EVP_KDF_free)> kdf(EVP_KDF_fetch(nullptr, "HKDF", nullptr), EVP_KDF_free);
  if (!kdf) return std::unexpected(openSSLReason());
  std::unique_ptr<EVP_KDF_CTX, decltype(&EVP_KDF_CTX_free)> context(EVP_KDF_CTX_new(kdf.get()), EVP_KDF_CTX_free);
  if (!context) return std::unexpected(openSSLReason());
  char digest[] = "SHA256";
  // Five slots are filled at most: mode, digest, key, salt or info, and the end marker that
  // OpenSSL needs to find the end of the list.
  OSSL_PARAM params[6];
  int count = 0;
  params[count++] = OSSL_PARAM_construct_int(OSSL_KDF_PARAM_MODE, &mode);
  params[count++] = OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0);
  // OpenSSL's parameter type wants non-const pointers, hence the cast. The views are not copied,
  // so they must stay valid until the derive call below.
  params[count++] = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<char*>(key.data()), key.size());
  if (mode == EVP_KDF_HKDF_MODE_EXTRACT_ONLY)
    params[count++] =
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<char*>(salt.data()), salt.size());
  else
    params[count++] =
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, const_cast<char*>(info.data()), info.size());
  params[count] = OSSL_PARAM_construct_end();
  std::string out(length, '\0');
  if (EVP_KDF_derive(context.get(), reinterpret_cast<unsigned char*>(out.data()), out.size(), params) != 1)
    return std::unexpected(openSSLReason());
  return out;
}

// High byte first: 32 becomes 0x00 0x20. Values above 65535 would lose their upper bits.
std::string twoBytes(std::size_t value) {
  return std::string{static_cast<char>((value >> 8) & 0xff), static_cast<char>(value & 0xff)};
}

// The version, suite and label go in front of the input, so the same input under another label or
// suite gives an unrelated result.
std::expected<std::string, std::string> labeledExtract(const std::string& suite, std::string_view salt,
                                                       std::string_view label, std::string_view ikm) {
  std::string labeled = "HPKE-v1" + suite + std::string(label) + std::string(ikm);
  return extract(salt, labeled);
}

std::expected<std::string, std::string> labeledExpand(const std::string& suite, std::string_view prk,
                                                      std::string_view label, std::string_view info,
                                                      std::size_t length) {
  // The length is part of the hashed input, so a shorter output is not just the beginning of a
  // longer one.
  std::string labeled = twoBytes(length) + "HPKE-v1" + suite + std::string(label) + std::string(info);
  return expand(prk, labeled, length);
}

std::expected<std::string, std::string> rawPublic(EVP_PKEY* key) {
  std::string out(32, '\0');
  std::size_t length = out.size();
  if (EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char*>(out.data()), &length) != 1 || length != 32)
    return std::unexpected(openSSLReason());
  return out;
}

}  // namespace

std::expected<std::string, std::string> extract(std::string_view salt, std::string_view ikm) {
  // HKDF-Extract with an empty salt uses a block of zeros, which OpenSSL needs spelled out.
  std::string zeros(32, '\0');
  return hkdf(EVP_KDF_HKDF_MODE_EXTRACT_ONLY, salt.empty() ? std::string_view(zeros) : salt, ikm, {}, 32);
}

std::expected<std::string, std::string> expand(std::string_view prk, std::string_view info, std::size_t length) {
  return hkdf(EVP_KDF_HKDF_MODE_EXPAND_ONLY, {}, prk, info, length);
}

// Without an ephemeral key a fresh one is made for each call. A given one makes the result
// repeatable: the same ephemeral, recipient and info yield the same key and nonce, so it must not
// serve for two different messages. In the result, enc and ciphertext are what the recipient
// needs; sharedSecret, secret and key must stay on this side.
std::expected<Sealed, std::string> sealBase(std::string_view recipient, std::string_view info, std::string_view aad,
                                            std::string_view plaintext, std::optional<std::string_view> ephemeral) {
  if (recipient.size() != 32) return std::unexpected(std::string("the recipient key is not 32 bytes"));
  Key peer(EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr,
                                       reinterpret_cast<const unsigned char*>(recipient.data()), recipient.size()),
           EVP_PKEY_free);
  if (!peer) return std::unexpected(openSSLReason());
  Key own(nullptr, EVP_PKEY_free);
  if (ephemeral) {
    own.reset(EVP_PKEY_new_raw_private_key(
        EVP_PKEY_X25519, nullptr, reinterpret_cast<const unsigned char*>(ephemeral->data()), ephemeral->size()));
  } else {
    KeyContext maker(EVP_PKEY_CTX_new_id(EVP_PKEY_X25519, nullptr), EVP_PKEY_CTX_free);
    EVP_PKEY* made = nullptr;
    // Ownership passes to own only when generation succeeded; otherwise own stays null and the
    // check below reports it.
    if (maker && EVP_PKEY_keygen_init(maker.get()) == 1 && EVP_PKEY_keygen(maker.get(), &made) == 1) own.reset(made);
  }
  if (!own) return std::unexpected(openSSLReason());

  KeyContext agreement(EVP_PKEY_CTX_new(own.get(), nullptr), EVP_PKEY_CTX_free);
  std::string dh(32, '\0');
  std::size_t dhLength = dh.size();
  // The derive step fails if the agreement cannot be made, and the length check makes sure that
  // all 32 bytes of dh were filled.
  if (!agreement || EVP_PKEY_derive_init(agreement.get()) != 1 ||
      EVP_PKEY_derive_set_peer(agreement.get(), peer.get()) != 1 ||
      EVP_PKEY_derive(agreement.get(), reinterpret_cast<unsigned char*>(dh.data()), &dhLength) != 1 || dhLength != 32)
    return std::unexpected(openSSLReason());

  Sealed sealed;
  auto enc = rawPublic(own.get());
  if (!enc) return std::unexpected(enc.error());
  sealed.enc = *enc;
  auto eae = labeledExtract(kemSuite, {}, "eae_prk", dh);
  if (!eae) return std::unexpected(eae.error());
  // Both public keys enter the derivation, the ephemeral one first, 64 bytes in total. This binds
  // the shared secret to this exchange and recipient.
  auto shared = labeledExpand(kemSuite, *eae, "shared_secret", sealed.enc + std::string(recipient), 32);
  if (!shared) return std::unexpected(shared.error());
  sealed.sharedSecret = *shared;

  // Base mode has no pre-shared key, so its id is hashed as empty, yet the hash still has to be
  // part of the context.
  auto pskIdHash = labeledExtract(hpkeSuite, {}, "psk_id_hash", {});
  auto infoHash = labeledExtract(hpkeSuite, {}, "info_hash", info);
  if (!pskIdHash || !infoHash) return std::unexpected(pskIdHash ? infoHash.error() : pskIdHash.error());
  // The leading zero byte is the base mode number; with two 32-byte hashes the context is 65 bytes
  // long.
  sealed.keyScheduleContext = std::string(1, '\0') + *pskIdHash + *infoHash;
  // The shared secret goes in as the salt, and the key input is empty because there is no
  // pre-shared key.
  auto secret = labeledExtract(hpkeSuite, sealed.sharedSecret, "secret", {});
  if (!secret) return std::unexpected(secret.error());
  sealed.secret = *secret;
  // The 16 bytes asked for here make gcmSeal choose AES-128, and 12 is the only nonce size it
  // accepts.
  auto key = labeledExpand(hpkeSuite, sealed.secret, "key", sealed.keyScheduleContext, 16);
  auto nonce = labeledExpand(hpkeSuite, sealed.secret, "base_nonce", sealed.keyScheduleContext, 12);
  if (!key || !nonce) return std::unexpected(key ? nonce.error() : key.error());
  sealed.key = *key;
  sealed.baseNonce = *nonce;

  // The base nonce is used unchanged, which is right for the first message of a context; a second
  // one under this key would need a different nonce.
  auto ciphertext = Cipher::gcmSeal(sealed.key, sealed.baseNonce, aad, plaintext);
  if (!ciphertext) return std::unexpected(ciphertext.error());
  sealed.ciphertext = *ciphertext;
  return sealed;
}

}  // namespace Tandro::HPKE
