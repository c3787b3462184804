#pragma once

#include "Tandry/Runtime/Clock.hpp"
#include "Tandry/SignInSystem/SignInSystem.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace Tandry {

// A provider's sign-in page in the user's browser: a loopback listener is bound first, the page
// (https only) is opened with xdg-open, and the one callback on the redirect URI's path with the
// page's own "state" is awaited.
class BrowserSignIn {
 public:
  // Opens an address in the user's browser; false when it could not be started.
  using Opener = std::function<bool(const std::string& address)>;

  struct Options {
    Opener open;
    // How long the page may stay open before the sign-in gives up with "no answer".
    std::chrono::seconds limit = std::chrono::minutes(10);
    std::shared_ptr<const Runtime::Clock> clock;
  };

  // xdg-open with the address as its one argument, no shell; its exit is not waited for.
  static Opener xdgOpen();

  static Runtime::Task<std::expected<SignInSystem::BrowserReturn, TandryError>> run(
      const SignInSystem::PageAddress& page, const std::string& redirectURI, const Options& options);
};

}  // namespace Tandry
