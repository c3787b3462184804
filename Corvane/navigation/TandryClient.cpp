/*
 * Builds the process's client inside its accessor, as a function-local static.
 */
#include "TandryClient.hpp"

namespace Corvane {

TandryClient& td() {
  static TandryClient client(TandryClient::SessionStorage::keychain, TandryClient::RetryPolicy::standard());
  return client;
}

}  // namespace Corvane
