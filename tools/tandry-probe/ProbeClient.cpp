#include "ProbeClient.hpp"

#include "Tandry/Secure/MemorySecureStore.hpp"

#include <cstdio>
#include <fstream>
#include <sstream>

std::expected<std::shared_ptr<Tandry::TandryClient>, int> probeClient(const std::string& document,
                                                                      const std::optional<std::string>& caFile,
                                                                      Tandry::Runtime::Executor main) {
  using namespace Tandry;
  std::ifstream file(document, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "tandry-probe: cannot read %s\n", document.c_str());
    return std::unexpected(2);
  }
  std::ostringstream text;
  text << file.rdbuf();
  auto configuration = TandryConfiguration::fromClientDocument(text.str());
  if (!configuration) {
    std::printf("%s\n", configuration.error().description().c_str());
    return std::unexpected(1);
  }
  TandryClient::Wiring wiring;
  wiring.main = std::move(main);
  wiring.sessionStorage = TandryClient::SessionStorage::memory;
  wiring.secureItems = std::make_shared<MemorySecureStore>();
  if (caFile) wiring.httpSession = HTTPSession::make({std::chrono::seconds(30), *caFile});
  auto client = TandryClient::make(*configuration, wiring);
  if (!client) {
    std::printf("%s\n", client.error().description().c_str());
    return std::unexpected(1);
  }
  return *client;
}
