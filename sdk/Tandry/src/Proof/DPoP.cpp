/*
 * Makes, stores and restores P-256 signing keys and uses them to sign DPoP proofs, compact JWTs
 * that tie a request to a key. A key is minted together with a 33-byte stored form, and rebuildKey
 * turns that form back into the same key. Both paths end in signingKey, which wraps the OpenSSL
 * key in a signing function and keeps its public coordinates for the proof's header. Signatures
 * pass through rawSignature, because OpenSSL gives DER while ES256 wants two fixed 32-byte
 * numbers. A process-wide cache holds keys by name.
 */
#include "Tandry/Proof/DPoP.hpp"

#include "Tandry/Text/SHA256.hpp"

#include "Tandry/Text/Base64.hpp"
#include "Tandry/Text/TandryJSON.hpp"
#include "Tandry/Text/URL.hpp"

#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/sha.h>

#include <cmath>
#include <memory>

namespace Tandry::DPoP {

namespace {

// The free function is a template argument, so each unique_ptr stays as small as a bare pointer
// and frees its object on every early return.
template <class T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* pointer) const { Free(pointer); }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Number = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_free>>;
using Group = std::unique_ptr<EC_GROUP, Deleter<EC_GROUP, EC_GROUP_free>>;
using Point = std::unique_ptr<EC_POINT, Deleter<EC_POINT, EC_POINT_free>>;
using Numbers = std::unique_ptr<BN_CTX, Deleter<BN_CTX, BN_CTX_free>>;
using ParamBuilder = std::unique_ptr<OSSL_PARAM_BLD, Deleter<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free>>;
using Params = std::unique_ptr<OSSL_PARAM, Deleter<OSSL_PARAM, OSSL_PARAM_free>>;
using KeyContext = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX, EVP_MD_CTX_free>>;
using Signature = std::unique_ptr<ECDSA_SIG, Deleter<ECDSA_SIG, ECDSA_SIG_free>>;

std::string openSSLError(std::string_view what) {
  std::string text(what);
  if (unsigned long code = ERR_get_error(); code != 0) {
    char reason[256];
    ERR_error_string_n(code, reason, sizeof reason);
    text += ": ";
    text += reason;
  }
  // Only the first queued error is told. The rest are dropped, so they cannot be blamed for a
  // later failure.
  ERR_clear_error();
  return text;
}

Group p256() { return Group(EC_GROUP_new_by_curve_name(NID_X9_62_prime256v1)); }

// The 65-byte uncompressed public point of a key.
std::optional<std::string> publicPoint(EVP_PKEY* key) {
  unsigned char point[65];
  std::size_t length = 0;
  // The buffer fits exactly the tag, x and y (1 + 32 + 32); a longer encoding makes the call fail.
  if (EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_PUB_KEY, point, sizeof point, &length) != 1)
    return std::nullopt;
  return std::string(reinterpret_cast<char*>(point), length);
}

// Takes ownership of the key, which is freed if its public point is refused.
std::expected<SigningKey, Failure> signingKey(Key key) {
  auto point = publicPoint(key.get());
  // x then y, 32 bytes each, after the uncompressed-point tag.
  if (!point || point->size() != 65 || (*point)[0] != 0x04) return std::unexpected(Failure::malformedPublicKey);
  // Shared, because a SigningKey is copied, for instance out of the cache: the OpenSSL key lives
  // until the last copy of the signing function is gone.
  std::shared_ptr<EVP_PKEY> shared(key.release(), EVP_PKEY_free);
  SigningKey signing;
  signing.x = base64URLEncoded(point->substr(1, 32));
  signing.y = base64URLEncoded(point->substr(33, 32));
  signing.isHardwareBacked = false;
  signing.sign = [shared](std::string_view input) -> std::expected<std::string, std::string> {
    return rawSignature(input, [&shared](std::string_view data) -> std::expected<std::string, std::string> {
      DigestContext context(EVP_MD_CTX_new());
      std::size_t length = 0;
      auto bytes = reinterpret_cast<const unsigned char*>(data.data());
      // Called without a buffer, EVP_DigestSign only reports the greatest length a signature can
      // have, at most 72 bytes of DER for P-256.
      if (!context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, shared.get()) != 1 ||
          EVP_DigestSign(context.get(), nullptr, &length, bytes, data.size()) != 1)
        return std::unexpected(openSSLError("the proof could not be signed"));
      std::string der(length, '\0');
      if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(der.data()), &length, bytes, data.size()) != 1)
        return std::unexpected(openSSLError("the proof could not be signed"));
      // DER integers vary in length, so the signature is often shorter than the room asked for;
      // the second call has set length to its true size.
      der.resize(length);
      return der;
    });
  };
  return signing;
}

// Only keys whose y is the smaller of y and p - y, so the public key has a compact form (x alone).
bool compactRepresentable(const std::string& point) {
  auto group = p256();
  Number p(BN_new());
  Numbers numbers(BN_CTX_new());
  if (!group || !p || !numbers || EC_GROUP_get_curve(group.get(), p.get(), nullptr, nullptr, numbers.get()) != 1)
    return false;
  // Y starts at byte 33, after the tag and the 32 bytes of x, so the point must be the full 65
  // bytes.
  Number y(BN_bin2bn(reinterpret_cast<const unsigned char*>(point.data()) + 33, 32, nullptr));
  Number other(BN_new());
  if (!y || !other || BN_sub(other.get(), p.get(), y.get()) != 1) return false;
  // The two candidates for y add up to p. With a small p of 23, y = 9 passes (9 <= 14) and y = 14
  // does not (14 > 9). As p is odd they are never equal, and about half of all keys pass.
  return BN_cmp(y.get(), other.get()) <= 0;
}

}  // namespace

// Takes the signer as a function that returns DER, so the conversion to r followed by s does not
// depend on where the key lives. The signer's own error is passed on unchanged.
std::expected<std::string, std::string> rawSignature(std::string_view bytes, const DERSigning& signing) {
  auto der = signing(bytes);
  if (!der) return std::unexpected(der.error());
  auto cursor = reinterpret_cast<const unsigned char*>(der->data());
  Signature signature(d2i_ECDSA_SIG(nullptr, &cursor, static_cast<long>(der->size())));
  if (!signature) return std::unexpected(openSSLError("the signature could not be read"));
  const BIGNUM* r = nullptr;
  const BIGNUM* s = nullptr;
  // Both numbers still belong to the signature and must not be freed here.
  ECDSA_SIG_get0(signature.get(), &r, &s);
  std::string raw(64, '\0');
  auto out = reinterpret_cast<unsigned char*>(raw.data());
  // Pads on the left: an r that fits in 31 bytes gets one leading zero byte, so s always starts at
  // byte 32. A number too long for 32 bytes gives -1 and is refused.
  if (BN_bn2binpad(r, out, 32) != 32 || BN_bn2binpad(s, out + 32, 32) != 32)
    return std::unexpected(std::string("the signature has an unexpected form"));
  return raw;
}

Locked<std::map<std::string, SigningKey>>& signingKeyCache() {
  // Made once, safely when several threads reach it at once.
  static Locked<std::map<std::string, SigningKey>> cache;
  return cache;
}

std::expected<SigningKey, std::string> cachedKey(const std::string& name,
                                                 const std::function<std::expected<SigningKey, std::string>()>& make) {
  // The key is made inside withLock, so a second caller with the same name finds the first one's
  // key instead of making another.
  return signingKeyCache().withLock([&](auto& keys) -> std::expected<SigningKey, std::string> {
    if (auto found = keys.find(name); found != keys.end()) return found->second;
    auto made = make();
    // A failure is not kept, so the next call for the name tries again.
    if (made) keys.emplace(name, *made);
    return made;
  });
}

std::string_view toString(Failure failure) {
  switch (failure) {
    case Failure::malformedPublicKey:
      return "the device key's public key has an unexpected form";
    case Failure::malformedStoredKey:
      return "the stored device key cannot be restored";
  }
  return "";
}

std::expected<MintedKey, std::string> mintSoftwareKey() {
  // Repeats until a key passes compactRepresentable, about two rounds on average; an OpenSSL error
  // in making or reading a key ends it.
  for (;;) {
    Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    if (!key) return std::unexpected(openSSLError("no P-256 key could be made"));
    auto point = publicPoint(key.get());
    if (!point || point->size() != 65) return std::unexpected(std::string(toString(Failure::malformedPublicKey)));
    if (!compactRepresentable(*point)) continue;
    // Must start as null: OpenSSL then allocates the number, and the caller has to free it, which
    // owned does.
    BIGNUM* scalar = nullptr;
    if (EVP_PKEY_get_bn_param(key.get(), OSSL_PKEY_PARAM_PRIV_KEY, &scalar) != 1)
      return std::unexpected(openSSLError("the new key's scalar cannot be read"));
    Number owned(scalar);
    std::string stored(33, '\0');
    // The stored form is the byte 0x02 and then the scalar, padded to 32 bytes. rebuildKey accepts
    // exactly this layout, so the two must change together.
    stored[0] = 0x02;
    if (BN_bn2binpad(owned.get(), reinterpret_cast<unsigned char*>(stored.data()) + 1, 32) != 32)
      return std::unexpected(std::string("the new key's scalar has an unexpected form"));
    auto signing = signingKey(std::move(key));
    if (!signing) return std::unexpected(std::string(toString(signing.error())));
    return MintedKey{std::move(*signing), std::move(stored)};
  }
}

// Only the private scalar is stored; the public point is computed again from it. Every failure,
// except one found by signingKey at the end, is reported as malformedStoredKey.
std::expected<SigningKey, Failure> rebuildKey(std::string_view storedForm) {
  if (storedForm.size() < 2 || storedForm[0] != 0x02 || storedForm.size() != 33)
    return std::unexpected(Failure::malformedStoredKey);
  auto group = p256();
  Numbers numbers(BN_CTX_new());
  Number scalar(BN_bin2bn(reinterpret_cast<const unsigned char*>(storedForm.data()) + 1, 32, nullptr));
  if (!group || !numbers || !scalar) return std::unexpected(Failure::malformedStoredKey);
  // A scalar of 0 or not below the group's order is no private key.
  const BIGNUM* order = EC_GROUP_get0_order(group.get());
  // Tested before the multiplication: 0 would give the point at infinity, which has no 65-byte
  // form.
  if (BN_is_zero(scalar.get()) || BN_cmp(scalar.get(), order) >= 0) return std::unexpected(Failure::malformedStoredKey);
  Point point(EC_POINT_new(group.get()));
  unsigned char encoded[65];
  // Multiplies the curve's generator by the scalar, which gives the public point that belongs to
  // it.
  if (!point || EC_POINT_mul(group.get(), point.get(), scalar.get(), nullptr, nullptr, numbers.get()) != 1 ||
      EC_POINT_point2oct(group.get(), point.get(), POINT_CONVERSION_UNCOMPRESSED, encoded, sizeof encoded,
                         numbers.get()) != sizeof encoded)
    return std::unexpected(Failure::malformedStoredKey);
  ParamBuilder builder(OSSL_PARAM_BLD_new());
  // The builder keeps pointers to what is pushed, so scalar and encoded must stay alive until
  // OSSL_PARAM_BLD_to_param has copied them.
  if (!builder || OSSL_PARAM_BLD_push_utf8_string(builder.get(), OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1", 0) != 1 ||
      OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_PRIV_KEY, scalar.get()) != 1 ||
      OSSL_PARAM_BLD_push_octet_string(builder.get(), OSSL_PKEY_PARAM_PUB_KEY, encoded, sizeof encoded) != 1)
    return std::unexpected(Failure::malformedStoredKey);
  Params params(OSSL_PARAM_BLD_to_param(builder.get()));
  KeyContext context(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
  EVP_PKEY* made = nullptr;
  if (!params || !context || EVP_PKEY_fromdata_init(context.get()) != 1 ||
      EVP_PKEY_fromdata(context.get(), &made, EVP_PKEY_KEYPAIR, params.get()) != 1) {
    // Failure carries no OpenSSL text, so the queue is emptied here, or a later openSSLError would
    // report this error as its own.
    ERR_clear_error();
    return std::unexpected(Failure::malformedStoredKey);
  }
  return signingKey(Key(made));
}

// The proof names its target without query and fragment: a path of /items?page=2#top is signed as
// /items. A URL that cannot be parsed is used as it was given.
std::string targetURI(std::string_view url) {
  auto parsed = URL::parse(url);
  if (!parsed) return std::string(url);
  parsed->query.reset();
  parsed->fragment.reset();
  return parsed->absoluteString();
}

std::expected<std::string, std::string> proof(const SigningKey& key, std::string_view method, std::string_view url,
                                              const std::optional<std::string>& accessToken,
                                              const std::optional<std::string>& nonce, Date at, std::string_view jti) {
  // nlohmann's objects keep their members sorted, so both documents come out with sorted keys.
  nlohmann::json header = {
      {"typ", "dpop+jwt"}, {"alg", "ES256"}, {"jwk", {{"kty", "EC"}, {"crv", "P-256"}, {"x", key.x}, {"y", key.y}}}};
  std::string upper(method);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Rounds down to whole seconds: 12.9 becomes 12.
  double seconds = std::floor(at.secondsSince1970);
  // Converting a NaN, an infinity or a value beyond int64 would be undefined, so the time is
  // limited to 2^62 either way before the cast below.
  if (!std::isfinite(seconds) || seconds < -0x1p62 || seconds > 0x1p62)
    return std::unexpected(std::string("the time of issue is out of range"));
  nlohmann::json claims = {
      {"jti", jti}, {"htm", upper}, {"htu", targetURI(url)}, {"iat", static_cast<std::int64_t>(seconds)}};
  // Binds the proof to one access token through its hash. An empty token or nonce counts as
  // absent, and its claim is left out.
  if (accessToken && !accessToken->empty()) claims["ath"] = base64URLEncoded(sha256(*accessToken));
  if (nonce && !nonce->empty()) claims["nonce"] = *nonce;
  auto headerText = TandryJSON::encode(header);
  auto claimsText = TandryJSON::encode(claims);
  if (!headerText) return std::unexpected(headerText.error().message);
  if (!claimsText) return std::unexpected(claimsText.error().message);
  // The very text that is signed is also sent, so the signature covers the exact bytes of both
  // parts.
  std::string input = base64URLEncoded(*headerText) + "." + base64URLEncoded(*claimsText);
  auto signature = key.sign(input);
  if (!signature) return std::unexpected(signature.error());
  return input + "." + base64URLEncoded(*signature);
}

// Tells whether a token is a JWT whose payload has a cnf member. Opaque tokens, undecodable
// payloads and payloads that are not JSON objects give false. Only the member's presence counts,
// not what it holds.
bool isBound(std::string_view accessToken) {
  std::vector<std::string_view> segments;
  std::size_t start = 0;
  while (start <= accessToken.size()) {
    std::size_t end = accessToken.find('.', start);
    if (end == std::string_view::npos) end = accessToken.size();
    // Empty segments are skipped, so "a..b" gives two segments, a and b.
    if (end > start) segments.push_back(accessToken.substr(start, end - start));
    start = end + 1;
  }
  if (segments.size() < 2) return false;
  auto decoded = base64URLDecoded(segments[1]);
  if (!decoded) return false;
  auto json = TandryJSON::parse(*decoded);
  return json && json->is_object() && json->contains("cnf");
}

}  // namespace Tandry::DPoP
