#pragma once

#include "Tandry/Call/Credentials.hpp"
#include "Tandry/Proof/DPoPSigner.hpp"
#include "Tandry/HTTP/HTTPTransport.hpp"
#include "Tandry/Session/SessionManager.hpp"
#include "Tandry/Call/TandryTransport.hpp"
#include "Tandry/Text/URL.hpp"

#include <functional>
#include <memory>
#include <string>

// What the client's construction and the extension's session are both made of.

namespace Tandry::ClientParts {

// The address as text without "/" at either end.
std::string originText(const URL& url);

// A device proof on the auth service's own paths ("/auth/..."), none on any other.
HTTPTransport::Proof authPathProof(std::shared_ptr<DPoPSigner> signer, std::function<Date()> now);
// A device proof bound to the access token, for every request.
HTTPTransport::ResourceProof resourceProof(std::shared_ptr<DPoPSigner> signer, std::function<Date()> now);

// New tokens from the auth service for the refresh token, through `open`; no fingerprint is sent.
SessionManager::Refresher serviceRefresher(std::shared_ptr<TandryTransport> open);

// A 401 whose code says the refresh token is refused for good.
bool refusesRefreshToken(const TandryError& error);

// The session's fresh access token.
Credentials::AccessToken sessionToken(std::shared_ptr<SessionManager> session);
// The same, but only while the token's subject is that user: "session_changed" before anything is
// sent otherwise.
Credentials::AccessToken userToken(std::shared_ptr<SessionManager> session, std::string userId);

// The session manager's sleep: a negative wait counts as none.
SessionManager::Sleep managerSleep(std::shared_ptr<const Runtime::Clock> clock);

}  // namespace Tandry::ClientParts
