/*
 * Turns the client document compiled into the application into one configuration and one SDK
 * client that the whole process shares. The client is built from the shared configuration, so the
 * first call for it also reads the document. A refusal at either step ends the process with its
 * reason, so callers get a reference and no error to handle.
 */
#include "Corvane/Backend/Environment.hpp"

#include "Corvane/Backend/Texts.hpp"
#include "Tandry/Client/TandryClient.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace Corvane::Backend {

namespace {

[[noreturn]] void stop(const std::string& reason) {
  const std::string line = std::string(Texts::environmentStopped) + reason + "\n";
  std::fputs(line.c_str(), stderr);
  // abort() need not flush open streams, so the reason is pushed out first.
  std::fflush(stderr);
  std::abort();
}

}  // namespace

Tandry::TandryConfiguration configurationOrStop(std::string_view document) {
  auto configuration =
      Tandry::TandryConfiguration::fromClientDocument(document, std::nullopt, Tandry::AnalyticsOptions::allOn());
  if (!configuration) stop(configuration.error().description());
  return std::move(*configuration);
}

const Tandry::TandryConfiguration& environment() {
  // A function-local static: made once even when first read from several threads at a time.
  static const Tandry::TandryConfiguration configuration = configurationOrStop(clientDocument());
  return configuration;
}

const std::shared_ptr<Tandry::TandryClient>& td() {
  static const std::shared_ptr<Tandry::TandryClient> client = [] {
    auto made = Tandry::TandryClient::make(environment(), Tandry::TandryClient::SessionStorage::keychain,
                                           Tandry::RetryPolicy::standard());
    if (!made) stop(made.error().description());
    return std::move(*made);
  }();
  return client;
}

}  // namespace Corvane::Backend
