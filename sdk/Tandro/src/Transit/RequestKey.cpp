/*
 * Makes the symmetric key for one request and the header that carries it, by sealing that key with
 * HPKE to the listed public key.
 */
#include "Tandro/Transit/RequestKey.hpp"

#include "Tandro/Texts.hpp"
#include "Tandro/Transit/HPKE.hpp"
#include "Tandro/Transit/Transit.hpp"

namespace Tandro::Transit {

std::expected<RequestKey, TransitError> RequestKey::make(const std::string& kid, std::string_view listKey,
                                                         std::string_view info,
                                                         std::optional<std::string_view> ephemeral,
                                                         std::optional<std::string_view> symmetric) {
  // Unless the caller supplies a key, 32 random bytes are drawn, so separate requests get separate
  // keys.
  std::string key = symmetric ? std::string(*symmetric) : randomBytes(32);
  auto sealed = HPKE::sealBase(listKey, info, {}, key, ephemeral);
  if (!sealed)
    return std::unexpected(
        TransitError{TransitError::Code::malformed,
                     std::string(Texts::projectsKey) + kid + std::string(Texts::sealsNothing) + sealed.error()});
  // For kid "t1" the header reads "1.t1.", then the encapsulated key, a dot and the ciphertext;
  // base64url text holds no dot itself.
  std::string header = "1." + kid + "." + encodeBase64URL(sealed->enc) + "." + encodeBase64URL(sealed->ciphertext);
  return RequestKey{kid, std::move(key), std::move(header)};
}

}  // namespace Tandro::Transit
