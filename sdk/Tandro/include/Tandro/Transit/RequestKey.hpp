#pragma once

#include "Tandro/Transit/TransitError.hpp"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace Tandro::Transit {

// The symmetric key of one attempt of a call and the "Tandry-Encryption" header that carries it
// sealed (HPKE) to a key of the project's list. The key itself leaves the process only sealed.
struct RequestKey {
  std::string kid;
  std::string key;
  std::string header;

  // A fresh key sealed to the list key under the call's info; `ephemeral` and `symmetric` fix the
  // random parts (tests).
  static std::expected<RequestKey, TransitError> make(const std::string& kid, std::string_view listKey,
                                                      std::string_view info,
                                                      std::optional<std::string_view> ephemeral = std::nullopt,
                                                      std::optional<std::string_view> symmetric = std::nullopt);
};

}  // namespace Tandro::Transit
