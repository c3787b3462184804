/*
 * Holds the setup the client-making commands share: consentOptions turns JSON text into consent
 * options, and probeClient reads a document, makes a configuration with them and wires a client.
 * Each failure in probeClient is printed where it happens, so a caller only has to return the
 * status it gets.
 */
#include "ProbeClient.hpp"

#include "Tandry/Secure/MemorySecureStore.hpp"
#include "Tandry/Text/TandryJSON.hpp"

#include <cstdio>
#include <fstream>
#include <sstream>

std::optional<Tandry::ConsentOptions> consentOptions(const std::string& text) {
  auto parsed = Tandry::TandryJSON::parse(text);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  Tandry::ConsentOptions options;
  try {
    // A missing "start" counts as an empty object, so "{}" is accepted and gives options with no
    // choices.
    const auto start = parsed->value("start", nlohmann::json::object());
    for (const auto& [key, state] : start.items()) {
      // A value that is not a string equals neither word, so {"start": {"a": true}} is refused
      // here without an exception.
      if (state != "granted" && state != "denied") return std::nullopt;
      options.start[key] = state == "granted" ? Tandry::ConsentState::granted : Tandry::ConsentState::denied;
    }
    if (parsed->contains("textVersion")) options.textVersion = parsed->at("textVersion").get<std::string>();
    options.customKeys = parsed->value("customKeys", std::vector<std::string>{});
  } catch (const nlohmann::json::exception&) {
    // Reached when a field has the wrong type, such as a number for "textVersion" or a text for
    // "customKeys".
    return std::nullopt;
  }
  return options;
}

std::expected<std::shared_ptr<Tandry::TandryClient>, int> probeClient(const std::string& document,
                                                                      const std::optional<std::string>& caFile,
                                                                      Tandry::Runtime::Executor main,
                                                                      const std::optional<Tandry::ConsentOptions>& consent) {
  using namespace Tandry;
  std::ifstream file(document, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "tandry-probe: cannot read %s\n", document.c_str());
    return std::unexpected(2);
  }
  std::ostringstream text;
  text << file.rdbuf();
  auto configuration = TandryConfiguration::fromClientDocument(text.str(), consent);
  if (!configuration) {
    std::printf("%s\n", configuration.error().description().c_str());
    return std::unexpected(1);
  }
  TandryClient::Wiring wiring;
  // An executor does not keep its io_context alive, so the caller's context has to outlive the
  // client.
  wiring.main = std::move(main);
  wiring.sessionStorage = TandryClient::SessionStorage::memory;
  wiring.secureItems = std::make_shared<MemorySecureStore>();
  // Without a certificate authority file the wiring's own default for the session stays in place.
  if (caFile) wiring.httpSession = HTTPSession::make({std::chrono::seconds(30), *caFile});
  auto client = TandryClient::make(*configuration, wiring);
  if (!client) {
    std::printf("%s\n", client.error().description().c_str());
    return std::unexpected(1);
  }
  return *client;
}
