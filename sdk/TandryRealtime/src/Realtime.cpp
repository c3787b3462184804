/*
 * Hands out channels that each take the client pointer locked here, so a channel keeps its client
 * alive while the factory that made it does not.
 */
#include "TandryRealtime/Realtime.hpp"

#include "TandryRealtime/RealtimeChannel.hpp"

namespace TandryRealtime {

std::shared_ptr<RealtimeChannel> Realtime::channel(std::string name) const {
  auto client = client_.lock();
  if (!client) return nullptr;
  return RealtimeChannel::make(client->socket()->channel(std::move(name)), client);
}

std::shared_ptr<Realtime> realtime(const std::shared_ptr<Tandry::TandryClient>& client) {
  return client->module<Realtime>("realtime", [&] { return std::make_shared<Realtime>(client); });
}

}  // namespace TandryRealtime
