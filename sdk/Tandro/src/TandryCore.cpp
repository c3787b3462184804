/*
 * Forwards a backend layer's needs (transports, stored user id, uploads, socket, kept modules) to
 * a TandryClient that it refers to only weakly. Callers first get the one core kept in that
 * client's module registry, then each forwarding call locks the weak pointer afresh. What happens
 * once the client is gone depends on the call: an error, an empty value, a thrown Cancelled, or a
 * module built on the spot.
 */
#include "Tandro/TandryCore.hpp"

#include "Tandro/Texts.hpp"
#include "Tandry/Runtime/Cancelled.hpp"

namespace Tandro {
namespace {

Tandry::ConfigurationError gone() { return Tandry::ConfigurationError::missing(std::string(Texts::clientGone)); }

}  // namespace

// The core lives in the client's own registry, so it is given a weak pointer; a strong one would
// form a cycle and keep the client alive. The client must not be null here, since it is
// dereferenced at once.
std::shared_ptr<CoreClient> TandryCore::of(const std::shared_ptr<Tandry::TandryClient>& client) {
  std::weak_ptr<Tandry::TandryClient> weak = client;
  return client->module<TandryCore>("tandro:core", [&] { return std::make_shared<TandryCore>(weak); });
}

std::shared_ptr<Tandry::TandryClient> TandryCore::client() const { return client_.lock(); }

CoreClient::Made TandryCore::module(const std::string& key, std::type_index type, const std::function<Made()>& make) {
  auto owner = client();
  // Without a client there is nowhere to keep the value, so a repeated call with the same key
  // makes a new one.
  if (!owner) return make();
  // The client's registry keeps values by their C++ type; this one wrapper type carries the
  // type the caller asked for, so a value of another type is made again in its place.
  bool stale = false;
  auto kept = owner->module<Kept>(key, [&] { return std::make_shared<Kept>(Kept{type, make()}); });
  if (kept->type != type) stale = true;
  if (!stale) return kept->value;
  // make() runs before the entry is overwritten, so if it throws, the old value stays in place.
  auto replacement = make();
  *kept = Kept{type, replacement};
  return replacement;
}

std::expected<std::shared_ptr<Tandry::TandryTransport>, Tandry::ConfigurationError> TandryCore::backendTransport(
    const std::string& machine) {
  auto owner = client();
  if (!owner) return std::unexpected(gone());
  auto made = owner->backendTransport(machine);
  if (!made) return std::unexpected(made.error());
  return std::shared_ptr<Tandry::TandryTransport>(*made);
}

std::expected<std::shared_ptr<Tandry::TandryTransport>, Tandry::ConfigurationError> TandryCore::backendTransport(
    const Tandry::URL& address) {
  auto owner = client();
  if (!owner) return std::unexpected(gone());
  auto made = owner->backendTransport(address);
  if (!made) return std::unexpected(made.error());
  return std::shared_ptr<Tandry::TandryTransport>(*made);
}

std::optional<std::string> TandryCore::storedUserId() {
  auto owner = client();
  if (!owner) return std::nullopt;
  return owner->storedUserId();
}

// The local owner stays in the coroutine frame and so keeps the client alive across the await. The
// call and progress are taken by reference, so the caller must keep both alive until the task
// finishes.
Tandry::Runtime::Task<std::expected<Tandry::TandryReply, Tandry::TandryError>> TandryCore::upload(
    const Tandry::TandryCall& call, const Progress& progress) {
  auto owner = client();
  if (!owner) throw Tandry::Runtime::Cancelled();
  co_return co_await owner->upload(call, progress);
}

std::shared_ptr<Tandry::TandryTransport> TandryCore::transport() {
  auto owner = client();
  return owner ? owner->transport() : nullptr;
}

std::shared_ptr<Tandry::RealtimeSocket> TandryCore::socket() {
  auto owner = client();
  return owner ? owner->socket() : nullptr;
}

}  // namespace Tandro
