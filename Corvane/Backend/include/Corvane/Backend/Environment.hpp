#pragma once

#include "Tandry/Configuration/TandryConfiguration.hpp"

#include <memory>
#include <string_view>

namespace Tandry {
class TandryClient;
}

namespace Corvane::Backend {

// The project configuration document compiled into the application (UTF-8 JSON; which document is
// chosen when the build is configured, CORVANE_CLIENT_DOCUMENT).
std::string_view clientDocument();

// The SDK configuration of the backend project the application belongs to: made once, on the first
// read from any thread, from the compiled-in document with no consent options, every automatic
// analytics switch on and no app group. A document the SDK refuses stops the program at once
// ("tandry/environments/main: " and the reason); there is no fallback.
const Tandry::TandryConfiguration& environment();

// The configuration a client document makes, or the program stops as above.
Tandry::TandryConfiguration configurationOrStop(std::string_view document);

// The application's one SDK client, made on first use from environment(): sessions kept in the
// keychain, the SDK's standard retries.
const std::shared_ptr<Tandry::TandryClient>& td();

}  // namespace Corvane::Backend
