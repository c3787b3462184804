/*
 * Gives a kept session a text form with user id and expiry that leaves the tokens themselves out.
 */
#include "Tandry/Session/TandryKeptSession.hpp"

#include "Tandry/Session/Session.hpp"
#include "Tandry/Text/TandryJSON.hpp"

namespace Tandry {

std::string TandryKeptSession::description() const {
  return "TandryKeptSession(userId: " + Session::userIdFromAccessToken(accessToken) +
         ", expiresAt: " + TandryJSON::formatDate(expiresAt) + ")";
}

}  // namespace Tandry
