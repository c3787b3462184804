#pragma once

#include "Tandry/Call/TandryError.hpp"
#include "Tandry/Client/TandryClient.hpp"
#include "Tandry/Realtime/RealtimeSocket.hpp"
#include "Tandry/Runtime/Locked.hpp"
#include "Tandry/Runtime/Task.hpp"
#include "Tandry/Text/JSONValue.hpp"

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TandryRealtime {

// One named channel on the client's realtime socket: broadcasts between its members and a keyed
// state that the backend keeps and streams as a snapshot followed by numbered diffs. The state
// changes only through the backend: `set` and `deleteOwn` ask, and the change shows when its diff
// arrives. Made by `Realtime::channel`; callable from any thread. Its state, its listeners and its
// wiring sit in separate locks, never two held at once, and no listener runs under one. Broadcast
// and refusal handlers run on the socket's executor (a handler that needs the main thread posts to
// it); state listeners run there after a snapshot or diff, on the caller's task after `leave()`,
// and on the reporting thread after a session reset. Releasing the channel removes what it
// registered with the socket and the client.
class RealtimeChannel : public std::enable_shared_from_this<RealtimeChannel> {
 public:
  enum class Life { ephemeral, durable };
  static std::string_view rawValue(Life life) { return life == Life::ephemeral ? "ephemeral" : "durable"; }
  // Exactly "ephemeral" or "durable".
  static std::optional<Life> lifeFrom(std::string_view raw);

  struct Entry {
    Tandry::JSONValue value;
    Life life = Life::durable;
    friend bool operator==(const Entry&, const Entry&) = default;
  };
  using Entries = std::map<std::string, Entry>;
  using Payload = Tandry::RealtimeSocket::Payload;
  using StateListener = std::function<void(const Entries&)>;
  using Remover = Tandry::RealtimeSocket::Remover;

  static std::shared_ptr<RealtimeChannel> make(Tandry::RealtimeSocket::Channel channel,
                                               std::shared_ptr<Tandry::TandryClient> client);
  ~RealtimeChannel();
  RealtimeChannel(const RealtimeChannel&) = delete;
  RealtimeChannel& operator=(const RealtimeChannel&) = delete;

  const std::string& name() const { return channel_.name(); }
  // Joins; the first call (and the first after a leave) also wires the state events and the
  // session reaction.
  Tandry::Runtime::Task<std::expected<void, Tandry::TandryError>> join();
  // Leaves and clears the state (listeners told with an empty map). The socket forgets the
  // channel's handlers as it leaves, so the next join registers them again.
  Tandry::Runtime::Task<void> leave();
  Tandry::Runtime::Task<Remover> onBroadcast(std::string event, Tandry::RealtimeSocket::Listener handler);
  Tandry::Runtime::Task<std::expected<void, Tandry::TandryError>> broadcast(std::string event, Payload payload);
  Tandry::Runtime::Task<Remover> onRefused(Tandry::RealtimeSocket::Listener handler);

  // A copy of the current entries.
  Entries entries() const;
  // Whether a snapshot was applied and no gap seen since; the last sequence number applied.
  bool synced() const;
  std::uint64_t seq() const;
  // Told after every change, not at registration. The remover may be called from anywhere, also
  // from inside a listener, and any number of times.
  std::function<void()> onState(StateListener listener);
  // Asks the backend; the local state is not touched.
  Tandry::Runtime::Task<std::expected<void, Tandry::TandryError>> set(std::string key, Tandry::JSONValue value, Life life);
  Tandry::Runtime::Task<std::expected<void, Tandry::TandryError>> deleteOwn(std::string key);

  // The handlers of the state events (public for the tests that feed them scripted payloads).
  void applySnapshot(const Payload& payload);
  void applyDiff(const Payload& payload);
  void sessionChanged(Tandry::AuthEvent event);

 private:
  struct State {
    std::uint64_t seq = 0;
    Entries entries;
    bool synced = false;
  };
  // What the first join registered, removed when the channel goes.
  struct Wiring {
    std::vector<Remover> socket;
    Tandry::TandryClient::Remover session;
  };

  RealtimeChannel(Tandry::RealtimeSocket::Channel channel, std::shared_ptr<Tandry::TandryClient> client)
      : channel_(std::move(channel)), client_(std::move(client)) {}
  void reset();
  void tell();
  void resync();

  const Tandry::RealtimeSocket::Channel channel_;
  const std::shared_ptr<Tandry::TandryClient> client_;
  mutable Tandry::Locked<State> held_;
  Tandry::Locked<std::map<std::uint64_t, StateListener>> listeners_;
  Tandry::Locked<bool> wired_{false};
  Tandry::Locked<Wiring> wiring_;
  Tandry::Locked<std::uint64_t> nextListener_{0};
};

// A sequence number of a state event: a JSON number above -1, below 2^64 and whole.
std::optional<std::uint64_t> sequenceNumber(const Tandry::JSONValue* value);

}  // namespace TandryRealtime
