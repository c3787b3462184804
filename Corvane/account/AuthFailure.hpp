#pragma once

#include <QString>
#include <optional>

namespace Corvane {

// Why a call of the sign-in service failed: the service's short code when the backend client
// reported the failure (for the auth service's answers, the code it sent, such as
// "invalid_credentials"), none for any other failure; and whether no answer came at all.
struct AuthFailure {
  std::optional<QString> code;
  bool network = false;
};

}  // namespace Corvane
