#pragma once

#include "Tandro/CoreClient.hpp"
#include "Tandro/TandryCore.hpp"
#include "Tandro/TndBackendClient.hpp"
#include "Tandry/Configuration/ConfigurationError.hpp"
#include "Tandry/Text/URL.hpp"

#include <expected>
#include <memory>
#include <string>
#include <string_view>

// The backend module and assistant chat library; it reaches the backend only through Tandry.
namespace Tandro {

// The SDK version the library was built with; the same for all four libraries.
std::string_view sdkVersion();

// The client of the environment's backend of that machine name, made once and kept by the core
// client for its lifetime. An unlisted machine gives a client that fails every call with the
// configuration's text. The client holds the core client only weakly.
std::shared_ptr<const TndBackendClient> tandro(const std::shared_ptr<CoreClient>& core, const std::string& machine);
// The client of that machine with field encryption under the configuration; clients of equal
// configurations are one, and every client shares the core client's one key cache. The console
// (may be null) is where sealed values may be shown in plain.
std::shared_ptr<const TndBackendClient> tandro(const std::shared_ptr<CoreClient>& core, const std::string& machine,
                                               const TDTransitConfig& transit,
                                               const std::shared_ptr<SealedValueConsole>& console = nullptr);
// A new client of its own for a backend address; refused addresses fail with the core's error.
std::expected<std::shared_ptr<const TndBackendClient>, Tandry::ConfigurationError> tandro(
    const std::shared_ptr<CoreClient>& core, const Tandry::URL& address);

// The same on the SDK's client itself.
inline std::shared_ptr<const TndBackendClient> tandro(const std::shared_ptr<Tandry::TandryClient>& client,
                                                      const std::string& machine) {
  return tandro(TandryCore::of(client), machine);
}
inline std::shared_ptr<const TndBackendClient> tandro(const std::shared_ptr<Tandry::TandryClient>& client,
                                                      const std::string& machine, const TDTransitConfig& transit,
                                                      const std::shared_ptr<SealedValueConsole>& console = nullptr) {
  return tandro(TandryCore::of(client), machine, transit, console);
}
inline std::expected<std::shared_ptr<const TndBackendClient>, Tandry::ConfigurationError> tandro(
    const std::shared_ptr<Tandry::TandryClient>& client, const Tandry::URL& address) {
  return tandro(TandryCore::of(client), address);
}

}  // namespace Tandro
