/*
 * Assembles backend clients on top of a core client. Clients named by machine are made through the
 * core's module registry under a key, while a client for an explicit address is built anew on each
 * call. Gateways and chats come from the registry under fixed keys, so clients of one core share
 * them.
 */
#include "Tandro/Tandro.hpp"
#include "Tandro/Gateway/SocketGateways.hpp"

#include "Tandry/Call/CommonHeaders.hpp"
#include "Tandry/Runtime/Cancelled.hpp"
#include "Tandry/Runtime/Clock.hpp"

namespace Tandro {
namespace {

// The client made with this function is handed to the core's registry; a strong pointer here could
// keep the core alive through its own client. Once the core is gone there is no user id.
std::function<std::optional<std::string>()> userIdThrough(const std::weak_ptr<CoreClient>& weak) {
  return [weak]() -> std::optional<std::string> {
    if (auto core = weak.lock()) return core->storedUserId();
    return std::nullopt;
  };
}

UploadRoute::Send uploadThrough(const std::weak_ptr<CoreClient>& weak) {
  return [weak](const Tandry::TandryCall& call, const CoreClient::Progress& progress)
             -> Tandry::Runtime::Task<std::expected<Tandry::TandryReply, Tandry::TandryError>> {
    // The locked pointer keeps the core alive until the upload ends. If the core is already gone,
    // the upload ends as cancelled and not with an error value.
    auto core = weak.lock();
    if (!core) throw Tandry::Runtime::Cancelled();
    co_return co_await core->upload(call, progress);
  };
}

// The one gateway transport of the SDK client, over its socket.
std::shared_ptr<GatewayTransport> gatewaysOf(const std::shared_ptr<CoreClient>& core) {
  auto socket = core->socket();
  // Without a socket the client's gateways pointer stays null.
  if (!socket) return nullptr;
  return core->module<SocketGateways>("tandro:gateways", [&] { return SocketGateways::make(socket); });
}

// The one registry of hosted chats of the SDK client.
std::shared_ptr<GatewayChats> chatsOf(const std::shared_ptr<CoreClient>& core) {
  return core->module<GatewayChats>("tandro:chats", [] { return GatewayChats::make(); });
}

}  // namespace

std::string_view sdkVersion() { return Tandry::sdkVersion; }

static std::shared_ptr<const TndBackendClient> made(const std::shared_ptr<CoreClient>& core, const std::string& machine,
                                                    const std::string& key, std::optional<BackendTransit> transit) {
  std::weak_ptr<CoreClient> weak = core;
  // Made before the client: the registry's lock is held while a make function runs.
  auto gateways = gatewaysOf(core);
  // Fetched out here for the same reason as the gateways: asking the registry from inside the make
  // function would need its lock again.
  auto chats = chatsOf(core);
  return core->module<const TndBackendClient>(key, [&] {
    auto client = std::make_shared<TndBackendClient>();
    auto transport = core->backendTransport(machine);
    if (!transport) {
      // The result type has no room for an error, so the client is still made and carries the
      // reason in unavailable. It gets no transport, reports no user and has a chat registry of
      // its own.
      client->unavailable = transport.error().description();
      client->me = [] { return std::optional<std::string>(); };
      client->chats = GatewayChats::make();
    } else {
      client->transport = *transport;
      client->uploads = UploadRoute{machine, uploadThrough(weak)};
      client->me = userIdThrough(weak);
      client->transit = std::move(transit);
      client->gateways = gateways;
      client->chats = chats;
    }
    return std::shared_ptr<const TndBackendClient>(std::move(client));
  });
}

std::shared_ptr<const TndBackendClient> tandro(const std::shared_ptr<CoreClient>& core, const std::string& machine) {
  // The key holds the machine, so each machine name has its own client.
  return made(core, machine, "tandro:" + machine, std::nullopt);
}

std::shared_ptr<const TndBackendClient> tandro(const std::shared_ptr<CoreClient>& core, const std::string& machine,
                                               const TDTransitConfig& transit,
                                               const std::shared_ptr<SealedValueConsole>& console) {
  // Made before the client: the registry's lock is held while a make function runs.
  auto keys = core->module<TransitKeys>("tandro:transit", [&] {
    return std::make_shared<TransitKeys>(core->transport(), [] { return Tandry::Runtime::systemClock()->wallNow(); });
  });
  // The zero characters keep the parts apart: without them project "a" with signer "bc" and
  // project "ab" with signer "c" would share one key.
  std::string key = "tandro:" + machine + '\0' + transit.projectID + '\0' + transit.signer;
  return made(core, machine, key, BackendTransit{transit, keys, console});
}

std::expected<std::shared_ptr<const TndBackendClient>, Tandry::ConfigurationError> tandro(
    const std::shared_ptr<CoreClient>& core, const Tandry::URL& address) {
  auto transport = core->backendTransport(address);
  // Unlike the machine overloads, this one returns a transport failure to the caller. Its client
  // gets neither an upload route nor transit settings.
  if (!transport) return std::unexpected(transport.error());
  auto client = std::make_shared<TndBackendClient>();
  client->transport = *transport;
  client->me = userIdThrough(core);
  client->gateways = gatewaysOf(core);
  client->chats = chatsOf(core);
  return std::shared_ptr<const TndBackendClient>(std::move(client));
}

}  // namespace Tandro
