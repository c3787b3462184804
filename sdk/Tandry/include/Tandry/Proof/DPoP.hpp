#pragma once

#include "Tandry/Runtime/Locked.hpp"
#include "Tandry/Text/Date.hpp"

#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// Device proofs (RFC 9449, "DPoP"): ES256 only, the public key as a JWK in every proof's header,
// "iat" in whole seconds, "ath" whenever an access token goes along, "nonce" whenever the server
// gave one, no other claims.
namespace Tandry::DPoP {

enum class Failure { malformedPublicKey, malformedStoredKey };
std::string_view toString(Failure failure);

// A P-256 signing key: `sign` gives the 64-byte raw signature (r then s, big-endian) of ECDSA over
// the SHA-256 digest of its input, or the failure's text; it may be called from any thread.
struct SigningKey {
  std::function<std::expected<std::string, std::string>(std::string_view)> sign;
  std::string x;  // base64url, 43 characters
  std::string y;
  bool isHardwareBacked = false;
};

// A signing operation that gives an ECDSA signature in its DER form, or the failure's text.
using DERSigning = std::function<std::expected<std::string, std::string>(std::string_view)>;
// The raw form of the signature `signing` makes of `bytes`: 64 bytes, r then s, each 32 big-endian
// bytes (leading zero bytes kept). The operation's failure is given unchanged.
std::expected<std::string, std::string> rawSignature(std::string_view bytes, const DERSigning& signing);

// The process's signing keys by the name they are kept under; entries are never removed.
Locked<std::map<std::string, SigningKey>>& signingKeyCache();
// The key kept under `name`, made by `make` while the cache's lock is held when there is none, so
// each name gets one key per process however many threads ask at once.
std::expected<SigningKey, std::string> cachedKey(const std::string& name,
                                                 const std::function<std::expected<SigningKey, std::string>()>& make);

// A new software key (OpenSSL EVP) and its stored form: 0x02 and the 32-byte private scalar.
struct MintedKey {
  SigningKey key;
  std::string storedForm;
};
std::expected<MintedKey, std::string> mintSoftwareKey();
// The key of a stored form. Only software keys (tag 0x02) exist here; anything else is refused.
std::expected<SigningKey, Failure> rebuildKey(std::string_view storedForm);

// The compact JWT of a proof for one request; the failure's text when it cannot be made.
std::expected<std::string, std::string> proof(const SigningKey& key, std::string_view method, std::string_view url,
                                              const std::optional<std::string>& accessToken,
                                              const std::optional<std::string>& nonce, Date at, std::string_view jti);
// The URL without its query and fragment ("htu"); the text itself when it is no URL.
std::string targetURI(std::string_view url);
// Whether the access token's payload has a "cnf" member (whatever its value).
bool isBound(std::string_view accessToken);

}  // namespace Tandry::DPoP
