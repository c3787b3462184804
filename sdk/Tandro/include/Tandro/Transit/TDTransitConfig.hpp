#pragma once

#include <compare>
#include <string>

namespace Tandro {

// A backend client's field-encryption configuration: the project's id and its Ed25519 signing
// public key (base64url), both the application's own values.
struct TDTransitConfig {
  std::string projectID;
  std::string signer;

  // 36 bytes of lower-case hexadecimal digits and hyphens, and 43 base64url characters that decode
  // to 32 bytes.
  bool isWellFormed() const;

  friend auto operator<=>(const TDTransitConfig&, const TDTransitConfig&) = default;
};

}  // namespace Tandro
