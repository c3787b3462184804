#pragma once

namespace Tandry {

// Why listeners of session changes are told.
enum class AuthEvent { signedIn, tokenRefreshed, userUpdated, signedOut, sessionExpired };

}  // namespace Tandry
