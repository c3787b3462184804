#pragma once
// A backend client for tests that talks HTTPS to the scripted test backend: its project at the
// backend's address (and the backend machine "backend" there too), sessions and secure items in
// memory, one attempt per call, trusting only the backend's authority.
#include "Tandry/Client/TandryClient.hpp"
#include "Tandry/Secure/MemorySecureStore.hpp"
#include "support/TestBackend.hpp"

#include <memory>
#include <string>

namespace CorvaneTesting {

// The consent options, when given, start the client's consent service with their states.
inline std::shared_ptr<Tandry::TandryClient> testClient(const Tandry::Testing::TestBackend& backend,
                                                        std::string* problem,
                                                        std::optional<Tandry::ConsentOptions> consent = std::nullopt) {
  auto configuration = Tandry::TandryConfiguration::make(backend.base(), "td_abc123_c_0123", std::nullopt,
                                                         {{"backend", *Tandry::URL::parse(backend.base())}},
                                                         std::nullopt, std::move(consent));
  if (!configuration) {
    *problem = configuration.error().description();
    return nullptr;
  }
  Tandry::TandryClient::Wiring wiring;
  wiring.sessionStorage = Tandry::TandryClient::SessionStorage::memory;
  wiring.secureItems = std::make_shared<Tandry::MemorySecureStore>();
  wiring.retry = Tandry::RetryPolicy::once();
  wiring.httpSession = Tandry::HTTPSession::make({std::chrono::seconds(10), backend.caFile()});
  auto made = Tandry::TandryClient::make(*configuration, wiring);
  if (!made) {
    *problem = made.error().description();
    return nullptr;
  }
  return *made;
}

}  // namespace CorvaneTesting
