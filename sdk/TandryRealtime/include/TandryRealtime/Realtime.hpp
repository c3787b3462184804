#pragma once

#include "Tandry/Call/TandryTransport.hpp"
#include "Tandry/Client/TandryClient.hpp"

#include <memory>
#include <string>

namespace TandryRealtime {

class RealtimeChannel;

// The channel factory of one client, kept in the client's module registry under "realtime".
class Realtime {
 public:
  explicit Realtime(const std::shared_ptr<Tandry::TandryClient>& client) : client_(client) {}
  // A new channel object for the name on the client's socket; nothing is sent or cached. None once
  // the client is gone.
  std::shared_ptr<RealtimeChannel> channel(std::string name) const;
  std::shared_ptr<Tandry::TandryClient> client() const { return client_.lock(); }

 private:
  // Weakly: the client owns this object in its registry.
  std::weak_ptr<Tandry::TandryClient> client_;
};

// The client's one `Realtime`, made on the first request.
std::shared_ptr<Realtime> realtime(const std::shared_ptr<Tandry::TandryClient>& client);

// The realtime service's request routes: it has none; the client only carries a transport.
namespace RealtimeAPI {
class Client {
 public:
  explicit Client(std::shared_ptr<Tandry::TandryTransport> transport) : transport_(std::move(transport)) {}
  const std::shared_ptr<Tandry::TandryTransport>& transport() const { return transport_; }

 private:
  std::shared_ptr<Tandry::TandryTransport> transport_;
};
}  // namespace RealtimeAPI

}  // namespace TandryRealtime
