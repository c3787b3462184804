#pragma once

#include "Tandro/Transit/KeyList.hpp"
#include "Tandro/Transit/TransitError.hpp"
#include "Tandro/WireField.hpp"

#include <expected>
#include <string>

namespace Tandro::Transit {

// The key-list route's answer: a payload and its Ed25519 signature, both base64url. `signer` is
// read but never trusted: the signature is checked against the key the application configured.
struct SignedKeyList {
  std::string payload;
  std::string signature;
  std::string signer;

  static auto wireFields() {
    return std::tuple{wireField("payload", &SignedKeyList::payload), wireField("signature", &SignedKeyList::signature),
                      wireField("signer", &SignedKeyList::signer)};
  }

  // The list, when it is signed with the signing key, names the project, holds keys and answers
  // the nonce that was sent.
  std::expected<KeyList, TransitError> verify(const std::string& projectID, const std::string& signingKey,
                                              const std::string& nonce) const;
};

}  // namespace Tandro::Transit
