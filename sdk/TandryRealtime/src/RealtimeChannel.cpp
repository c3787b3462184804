/*
 * Keeps a local copy of a channel's keyed state and passes joins, broadcasts and pushes on to the
 * socket. Joining registers socket handlers that lead to applySnapshot and applyDiff, and a
 * session handler that leads to sessionChanged. A snapshot replaces the copy; a diff moves it on
 * only if it starts at the held sequence number, and a gap marks it unsynced and asks for a
 * resync. Applied changes and resets end in tell, which runs the listeners with no lock held.
 */
#include "TandryRealtime/RealtimeChannel.hpp"

#include <cmath>

namespace TandryRealtime {

using Tandry::JSONValue;
using Tandry::TandryError;
using Tandry::Runtime::Task;

namespace {

// An entry object: {"v": any, "life": text}; without "v" it is skipped.
std::optional<RealtimeChannel::Entry> entryOf(const JSONValue& value) {
  const auto* object = value.objectValue();
  if (!object) return std::nullopt;
  auto held = object->find("v");
  if (held == object->end()) return std::nullopt;
  // A "life" that is absent, not text or unknown reads as durable; the entry is kept, where
  // lifeFrom would give none.
  auto life = RealtimeChannel::Life::durable;
  if (auto named = object->find("life"); named != object->end() && named->second.stringValue() &&
                                         *named->second.stringValue() == "ephemeral")
    life = RealtimeChannel::Life::ephemeral;
  return RealtimeChannel::Entry{held->second, life};
}

// Null or a non-object adds nothing, so a snapshot without "entries" gives an empty state. One
// malformed entry is skipped without losing the rest.
void readEntries(const JSONValue* from, RealtimeChannel::Entries& into) {
  if (!from || !from->objectValue()) return;
  for (const auto& [key, value] : *from->objectValue())
    if (auto entry = entryOf(value)) into[key] = std::move(*entry);
}

// The pointer reaches into the payload and is valid only as long as it. Null for a missing key is
// accepted by sequenceNumber and readEntries.
const JSONValue* memberOf(const RealtimeChannel::Payload& payload, const std::string& key) {
  auto found = payload.find(key);
  return found == payload.end() ? nullptr : &found->second;
}

}  // namespace

std::optional<std::uint64_t> sequenceNumber(const JSONValue* value) {
  if (!value) return std::nullopt;
  // The exact integer goes first because a double cannot tell all whole numbers above 2^53 apart.
  if (auto exact = value->unsignedValue()) return *exact;
  const double* number = value->numberValue();
  // The negated comparisons also reject NaN, and the range is checked before the cast, which is
  // undefined outside it. 7.0 gives 7, 7.5 gives none, and -0.5 passes the lower bound but fails
  // the whole-number test.
  if (!number || !(*number > -1) || !(*number < 18446744073709551616.0) || std::trunc(*number) != *number)
    return std::nullopt;
  return static_cast<std::uint64_t>(*number);
}

std::optional<RealtimeChannel::Life> RealtimeChannel::lifeFrom(std::string_view raw) {
  if (raw == "ephemeral") return Life::ephemeral;
  if (raw == "durable") return Life::durable;
  return std::nullopt;
}

std::shared_ptr<RealtimeChannel> RealtimeChannel::make(Tandry::RealtimeSocket::Channel channel,
                                                       std::shared_ptr<Tandry::TandryClient> client) {
  // The constructor is private, so make_shared cannot reach it. Shared ownership is required: join
  // and onState use weak_from_this.
  return std::shared_ptr<RealtimeChannel>(new RealtimeChannel(std::move(channel), std::move(client)));
}

RealtimeChannel::~RealtimeChannel() {
  // Moved out first so that the removers run without the lock. The session remover runs at once;
  // the socket's are tasks, which a destructor cannot await, so they are spawned. A channel that
  // never joined has neither.
  auto wiring = wiring_.withLock([](Wiring& held) { return std::move(held); });
  if (wiring.session) wiring.session();
  if (wiring.socket.empty()) return;
  // The socket's removers hop onto its executor; they hold it weakly and never wait on us.
  Tandry::Runtime::spawn(channel_.socket()->executor(), [removers = std::move(wiring.socket)]() -> Task<void> {
    for (const auto& remove : removers) co_await remove();
  });
}

namespace {

// The handlers hold the channel weakly and do nothing once it is gone. Made outside the joining
// coroutine: g++ 12 mishandles capturing lambdas made inside one.
std::pair<Tandry::RealtimeSocket::Listener, Tandry::RealtimeSocket::Listener> stateHandlers(
    std::weak_ptr<RealtimeChannel> weak) {
  return {[weak](const RealtimeChannel::Payload& payload) {
            if (auto self = weak.lock()) self->applySnapshot(payload);
          },
          [weak](const RealtimeChannel::Payload& payload) {
            if (auto self = weak.lock()) self->applyDiff(payload);
          }};
}

Tandry::TandryClient::SessionHandler sessionHandler(std::weak_ptr<RealtimeChannel> weak) {
  return [weak](Tandry::AuthEvent event, const std::optional<Tandry::Session>&) {
    if (auto self = weak.lock()) self->sessionChanged(event);
  };
}

}  // namespace

Task<std::expected<void, TandryError>> RealtimeChannel::join() {
  // The exchange lets one caller see the old false and do the wiring. The flag stays set if the
  // join below fails, so a retry does not register the handlers twice.
  const bool first = wired_.withLock([](bool& wired) { return !std::exchange(wired, true); });
  if (first) {
    auto [snapshotHandler, diffHandler] = stateHandlers(weak_from_this());
    // Both handlers are registered before the join goes out, so a snapshot that follows it finds
    // them. The removers are gathered in locals because no lock may be held across a co_await.
    auto snapshot = co_await channel_.on(std::string("state_snapshot"), snapshotHandler);
    auto diff = co_await channel_.on(std::string("state_diff"), diffHandler);
    auto session = client_->onSessionChange(sessionHandler(weak_from_this()));
    wiring_.withLock([&](Wiring& held) {
      held.socket = {std::move(snapshot), std::move(diff)};
      held.session = std::move(session);
    });
  }
  co_return co_await channel_.join();
}

Task<void> RealtimeChannel::leave() {
  co_await channel_.leave();
  // Leaving drops the socket's entry for the name with every handler in it, so the next join wires
  // again (the session listener goes too, or it would be there twice).
  auto wiring = wiring_.withLock([](Wiring& held) { return std::exchange(held, Wiring{}); });
  wired_.withLock([](bool& wired) { wired = false; });
  if (wiring.session) wiring.session();
  // Cleared after the awaited leave, so a diff applied in the meantime is wiped as well.
  reset();
}

// The remover goes to the caller and is not kept in the wiring, so a later join does not restore
// this handler after a leave.
Task<RealtimeChannel::Remover> RealtimeChannel::onBroadcast(std::string event, Tandry::RealtimeSocket::Listener handler) {
  return channel_.onBroadcast(std::move(event), std::move(handler));
}

Task<std::expected<void, TandryError>> RealtimeChannel::broadcast(std::string event, Payload payload) {
  return channel_.broadcast(std::move(event), std::move(payload));
}

Task<RealtimeChannel::Remover> RealtimeChannel::onRefused(Tandry::RealtimeSocket::Listener handler) {
  return channel_.onRefused(std::move(handler));
}

RealtimeChannel::Entries RealtimeChannel::entries() const {
  return held_.withLock([](const State& state) { return state.entries; });
}

bool RealtimeChannel::synced() const {
  return held_.withLock([](const State& state) { return state.synced; });
}

std::uint64_t RealtimeChannel::seq() const {
  return held_.withLock([](const State& state) { return state.seq; });
}

std::function<void()> RealtimeChannel::onState(StateListener listener) {
  // Ids start at 1 and are not reused, so a late or repeated remover cannot erase another
  // listener. The table is ordered by id, so listeners run in order of registration.
  auto id = nextListener_.withLock([](std::uint64_t& next) { return ++next; });
  listeners_.withLock([&](auto& table) { table[id] = std::move(listener); });
  return [weak = weak_from_this(), id] {
    if (auto self = weak.lock()) self->listeners_.withLock([&](auto& table) { table.erase(id); });
  };
}

namespace {

// A push whose reply's payload is not wanted. (The payloads are made outside the coroutines:
// g++ 12 miscompiles brace lists of literals inside them.)
Task<std::expected<void, TandryError>> pushed(Tandry::RealtimeSocket::Channel channel, std::string event,
                                              RealtimeChannel::Payload payload) {
  // The channel is a parameter by value, so the coroutine owns its copy and does not need the
  // RealtimeChannel to stay alive while it waits.
  auto reply = co_await channel.push(std::move(event), std::move(payload));
  if (!reply) co_return std::unexpected(reply.error());
  co_return std::expected<void, TandryError>{};
}

// A request names the value "value", while entries received in snapshots and diffs carry it as
// "v".
RealtimeChannel::Payload setPayload(std::string key, JSONValue value, RealtimeChannel::Life life) {
  return {{"key", JSONValue::string(std::move(key))},
          {"value", std::move(value)},
          {"life", JSONValue::string(std::string(RealtimeChannel::rawValue(life)))}};
}

RealtimeChannel::Payload deletePayload(std::string key) { return {{"key", JSONValue::string(std::move(key))}}; }

}  // namespace

Task<std::expected<void, TandryError>> RealtimeChannel::set(std::string key, JSONValue value, Life life) {
  return pushed(channel_, "state_set", setPayload(std::move(key), std::move(value), life));
}

Task<std::expected<void, TandryError>> RealtimeChannel::deleteOwn(std::string key) {
  return pushed(channel_, "state_del", deletePayload(std::move(key)));
}

void RealtimeChannel::applySnapshot(const Payload& payload) {
  auto seq = sequenceNumber(memberOf(payload, "seq"));
  // Without a valid number the whole payload is ignored and the held state stays as it was.
  if (!seq) return;
  Entries entries;
  readEntries(memberOf(payload, "entries"), entries);
  // Replaces everything without comparing numbers: a snapshot at 5 also overrides a state at 9.
  // This is the one place that sets synced.
  held_.withLock([&](State& state) { state = State{*seq, std::move(entries), true}; });
  tell();
}

void RealtimeChannel::applyDiff(const Payload& payload) {
  auto from = sequenceNumber(memberOf(payload, "from_seq"));
  auto seq = sequenceNumber(memberOf(payload, "seq"));
  if (!from || !seq) return;
  // Read outside the lock; applied, or not, under one hold.
  Entries set;
  readEntries(memberOf(payload, "set"), set);
  std::vector<std::string> deleted;
  if (const auto* del = memberOf(payload, "del"); del && del->arrayValue())
    for (const auto& key : *del->arrayValue())
      if (key.stringValue()) deleted.push_back(*key.stringValue());
  enum class Outcome { applied, gap, old };
  // With a synced state at 7, a diff from 7 to 8 is applied, one from 9 to 10 is a gap, and one
  // from 5 to 6 is old and dropped. A gap keeps the entries and the number, and until a snapshot
  // arrives each further diff above 7 counts as a gap and asks again.
  auto outcome = held_.withLock([&](State& state) {
    if (state.synced && state.seq == *from) {
      // Sets come before deletions, so a key named in both ends up deleted.
      for (auto& [key, entry] : set) state.entries[key] = std::move(entry);
      for (const auto& key : deleted) state.entries.erase(key);
      state.seq = *seq;
      return Outcome::applied;
    }
    if (state.seq < *seq) {
      state.synced = false;
      return Outcome::gap;
    }
    return Outcome::old;
  });
  // Both calls wait until the lock is released, since tell takes it again and runs foreign code.
  if (outcome == Outcome::applied) tell();
  if (outcome == Outcome::gap) resync();
}

// The task captures a copy of the socket channel instead of this object, so it may outlive it. A
// snapshot event, not the reply, makes the state synced again.
void RealtimeChannel::resync() {
  // Its own task: the event path never waits for the reply, which is ignored.
  Tandry::Runtime::spawn(channel_.socket()->executor(), [channel = channel_]() -> Task<void> {
    (void)co_await pushed(channel, "state_resync", Payload{});
  });
}

// Other session events leave the state alone.
void RealtimeChannel::sessionChanged(Tandry::AuthEvent event) {
  if (event == Tandry::AuthEvent::signedIn || event == Tandry::AuthEvent::signedOut ||
      event == Tandry::AuthEvent::sessionExpired)
    reset();
}

void RealtimeChannel::reset() {
  // Back to number 0 and unsynced, so even a diff from 0 to 1 is a gap and leads to a resync.
  held_.withLock([](State& state) { state = State{}; });
  tell();
}

void RealtimeChannel::tell() {
  // Entries and listeners are copied under their own locks, one after the other, so a listener may
  // add or remove listeners or read the channel without deadlock. One removed during a round may
  // still be called in it, and the entries may already include a later change.
  auto entries = held_.withLock([](const State& state) { return state.entries; });
  auto listeners = listeners_.withLock([](const auto& table) {
    std::vector<StateListener> copy;
    copy.reserve(table.size());
    for (const auto& [id, listener] : table) copy.push_back(listener);
    return copy;
  });
  for (const auto& listener : listeners) listener(entries);
}

}  // namespace TandryRealtime
