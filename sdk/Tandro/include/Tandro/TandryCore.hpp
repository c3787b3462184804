#pragma once

#include "Tandro/CoreClient.hpp"
#include "Tandry/Client/TandryClient.hpp"

#include <memory>

namespace Tandro {

// The SDK client as the backend module client sees it. It holds the client weakly and is kept in
// the client's own registry (under "tandro:core"), so it lives exactly as long as the client.
class TandryCore final : public CoreClient {
 public:
  explicit TandryCore(std::weak_ptr<Tandry::TandryClient> client) : client_(std::move(client)) {}

  // The one adapter of the client.
  static std::shared_ptr<CoreClient> of(const std::shared_ptr<Tandry::TandryClient>& client);

  Made module(const std::string& key, std::type_index type, const std::function<Made()>& make) override;
  std::expected<std::shared_ptr<Tandry::TandryTransport>, Tandry::ConfigurationError> backendTransport(
      const std::string& machine) override;
  std::expected<std::shared_ptr<Tandry::TandryTransport>, Tandry::ConfigurationError> backendTransport(
      const Tandry::URL& address) override;
  std::optional<std::string> storedUserId() override;
  Tandry::Runtime::Task<std::expected<Tandry::TandryReply, Tandry::TandryError>> upload(
      const Tandry::TandryCall& call, const Progress& progress) override;
  std::shared_ptr<Tandry::TandryTransport> transport() override;
  std::shared_ptr<Tandry::RealtimeSocket> socket() override;

 private:
  struct Kept {
    std::type_index type;
    Made value;
  };
  std::shared_ptr<Tandry::TandryClient> client() const;
  std::weak_ptr<Tandry::TandryClient> client_;
};

}  // namespace Tandro
