// Channels: the table, joins with their waiters and refusals, the reply wait, pushes, broadcasts,
// leaving and listeners.

#include "Tandry/Realtime/RealtimeSocket.hpp"

#include "SocketParts.hpp"
#include "Tandry/Runtime/Cancelled.hpp"
#include "Tandry/Text/Texts.hpp"

#include <algorithm>

namespace Tandry {

using Runtime::Task;
using JoinResult = std::expected<void, TandryError>;

struct RealtimeSocket::Waiter {
  std::uint64_t id = 0;
  OneShot<JoinResult> done;
};

struct RealtimeSocket::ReplyWait {
  OneShot<Reply> done;
};

namespace {

TandryError joinError(const std::string& code, const std::string& message, std::optional<JSONValue> body = {}) {
  return TandryError{std::string(Texts::realtimeJoinOp), 0, code, message, {}, {}, std::move(body)};
}

std::string topicOf(const std::string& name) { return "realtime:" + name; }

}  // namespace

RealtimeSocket::ChannelState RealtimeSocket::stateOf(const std::string& name) const {
  auto found = channels_.find(name);
  return found == channels_.end() ? ChannelState::closed : found->second.state;
}

// --- Wanting and joining

void RealtimeSocket::want(const std::string& name, std::optional<std::uint64_t> after) {
  auto found = channels_.find(name);
  if (found != channels_.end() && found->second.state == ChannelState::joined) return;
  auto& entry = channels_[name];
  if (!entry.logSeq) entry.logSeq = after;
  if (entry.state == ChannelState::joining) return;
  entry.state = ChannelState::joining;
  startJoining(name);
}

void RealtimeSocket::startJoining(const std::string& name) {
  if (task_) {
    if (opening_) return;
    spawnHere([name](std::shared_ptr<RealtimeSocket> self) -> Task<void> { co_await self->sendJoin(name); });
    return;
  }
  if (opening_ || reconnect_.valid()) return;
  spawnHere([](std::shared_ptr<RealtimeSocket> self) -> Task<void> {
    if (self->wantsSocket()) co_await self->open();
  });
}

Task<JoinResult> RealtimeSocket::join(const std::string& name, std::optional<std::uint64_t> after) {
  if (stateOf(name) == ChannelState::joined) co_return JoinResult{};
  auto waiter = std::make_shared<Waiter>();
  waiter->id = ++nextId_;
  channels_[name].waiters.push_back(waiter);
  want(name, after);
  try {
    co_return co_await waiter->done.wait();
  } catch (const Runtime::Cancelled&) {
    // Cancelling ends this wait, not the joining.
    if (auto found = channels_.find(name); found != channels_.end())
      std::erase(found->second.waiters, waiter);
    throw;
  }
}

Task<void> RealtimeSocket::sendJoin(const std::string& name) {
  auto found = channels_.find(name);
  if (found == channels_.end() || found->second.state != ChannelState::joining || found->second.asking) co_return;
  auto attempt = ++nextId_;
  found->second.asking = attempt;
  auto epoch = epoch_;
  auto wentOn = co_await sendJoinOnce(name, epoch);
  found = channels_.find(name);
  if (found == channels_.end()) co_return;
  if (found->second.asking == attempt) found->second.asking.reset();
  if (epoch == epoch_ && found->second.state == ChannelState::joining && isOpen() && task_ != wentOn)
    co_await sendJoin(name);
}

Task<RealtimeSocket::Connection> RealtimeSocket::sendJoinOnce(const std::string& name, std::int64_t epoch) {
  if (stateOf(name) != ChannelState::joining || !isOpen()) co_return nullptr;
  Connection connection = task_;
  std::expected<std::optional<std::string>, TandryError> token = std::optional<std::string>();
  if (settings_.accessToken) token = co_await settings_.accessToken();
  if (!token) {
    if (epoch == epoch_ && task_ == connection && stateOf(name) == ChannelState::joining)
      joinAnswered(name, false,
                   Payload{{"reason", JSONValue::string(std::string(Texts::realtimeNoToken) + token.error().description())}},
                   false);
    co_return connection;
  }
  if (epoch != epoch_ || task_ != connection || stateOf(name) != ChannelState::joining) co_return connection;
  auto joinRef = nextRef();
  auto& entry = channels_[name];
  entry.joinRef = joinRef;
  Payload config{{"broadcast", JSONValue::object({{"self", JSONValue::boolean(false)}})}};
  if (entry.logSeq)
    config["log"] = JSONValue::object({{"after", JSONValue::unsignedNumber(*entry.logSeq)}});
  Payload payload{{"config", JSONValue::object(std::move(config))}};
  if (*token) payload["access_token"] = JSONValue::string(**token);
  lastJoin_[name] = joinRef;
  std::function<void()> sending = [this, name, joinRef, payload] {
    send(joinRef, topicOf(name), "phx_join", payload, joinRef);
  };
  auto reply = co_await awaitReply(joinRef, sending);
  if (task_ != connection) co_return connection;
  auto found = channels_.find(name);
  if (found != channels_.end() && found->second.state == ChannelState::joining && found->second.joinRef == joinRef) {
    if (reply.status == "timeout")
      retryLater(name, true);
    else
      joinAnswered(name, reply.status == "ok", reply.response, reply.status == "error");
    co_return connection;
  }
  // A reply nobody waits for any more: a membership accepted too late is given back.
  if (auto last = lastJoin_.find(name); last != lastJoin_.end() && last->second == joinRef) lastJoin_.erase(last);
  if (reply.status == "ok" && isOpen()) send(joinRef, topicOf(name), "phx_leave", {});
  co_return connection;
}

void RealtimeSocket::joinAnswered(const std::string& name, bool ok, const Payload& response, bool refused) {
  auto found = channels_.find(name);
  if (found == channels_.end()) return;
  auto& entry = found->second;
  if (ok) {
    auto seq = response.find("log_seq");
    if (auto position = logPosition(seq == response.end() ? nullptr : &seq->second))
      entry.logSeq = entry.logSeq ? std::max(*entry.logSeq, *position) : *position;
    entry.state = ChannelState::joined;
    entry.refusal.reset();
    entry.refusals = 0;
  } else {
    entry.state = ChannelState::refused;
    entry.refusal = response;
  }
  auto waiters = std::exchange(entry.waiters, {});
  if (!ok) retryLater(name, false);
  JoinResult result;
  if (!ok) {
    std::string word = refused ? "refused" : "failed";
    result = std::unexpected(joinError(refused ? "join_refused" : "join_failed",
                                       std::string(Texts::realtimeJoin) + name + " " + word + ": " + responseText(response),
                                       JSONValue::object(response)));
  }
  for (auto& waiter : waiters) waiter->done.set(result);
  if (ok) call(name, EventKey{EventKey::Kind::joined, ""}, {});
}

void RealtimeSocket::retryLater(const std::string& name, bool timedOut) {
  auto found = channels_.find(name);
  if (found == channels_.end()) return;
  auto& entry = found->second;
  const auto& delays = settings_.refusedBackoff;
  double delay = delays.empty() ? 1.0 : jittered(delays[std::min<std::size_t>(entry.refusals, delays.size() - 1)]);
  ++entry.refusals;
  entry.retry.cancel();
  entry.retry = Runtime::spawn(actor_.executor(), [self = shared_from_this(), name, timedOut, delay,
                                                   epoch = epoch_]() -> Task<void> {
    co_await sleepFor(self->settings_.sleep, delay);
    auto found = self->channels_.find(name);
    if (found == self->channels_.end() || self->epoch_ != epoch) co_return;
    if (timedOut) {
      // A task of its own: cancelling this timer later must not cut a join request short, which
      // would leave its attempt marked as asking.
      if (found->second.state == ChannelState::joining && self->isOpen())
        self->spawnHere([name](std::shared_ptr<RealtimeSocket> socket) -> Task<void> { co_await socket->sendJoin(name); });
      co_return;
    }
    if (!self->reconnect_.valid() && found->second.state == ChannelState::refused) {
      found->second.state = ChannelState::joining;
      self->startJoining(name);
    }
  });
}

// --- The reply wait

Task<RealtimeSocket::Reply> RealtimeSocket::awaitReply(const std::string& ref, const std::function<void()>& sending) {
  auto wait = std::make_shared<ReplyWait>();
  replies_[ref] = wait;
  sending();
  Runtime::spawn(actor_.executor(), [self = shared_from_this(), ref]() -> Task<void> {
    double started = monotonicNow(self->settings_.monotonic);
    co_await sleepFor(self->settings_.sleep, self->settings_.replyTimeout);
    // Past a suspension of the machine a reply that came meanwhile is taken first.
    if (monotonicNow(self->settings_.monotonic) - started > self->settings_.replyTimeout + 1)
      co_await sleepFor(self->settings_.sleep, 1);
    self->resolve(ref, Reply{"timeout", Payload{{"reason", JSONValue::string(std::string(Texts::realtimeNoReply))}}});
  });
  co_return co_await wait->done.wait();
}

void RealtimeSocket::resolve(const std::string& ref, Reply reply) {
  auto found = replies_.find(ref);
  if (found == replies_.end()) return;
  auto wait = found->second;
  replies_.erase(found);
  wait->done.set(std::move(reply));
}

void RealtimeSocket::failReplies() {
  auto waiting = std::exchange(replies_, {});
  for (auto& [ref, wait] : waiting)
    wait->done.set(Reply{"closed", Payload{{"reason", JSONValue::string(std::string(Texts::realtimeSocketClosed))}}});
}

// --- What the connection does to the channels

void RealtimeSocket::rejoinAll() {
  for (auto& [name, entry] : channels_) {
    if (entry.state != ChannelState::joining && entry.state != ChannelState::refused) continue;
    entry.retry.cancel();
    entry.retry = {};
    entry.state = ChannelState::joining;
    spawnHere([name](std::shared_ptr<RealtimeSocket> self) -> Task<void> { co_await self->sendJoin(name); });
  }
}

void RealtimeSocket::openFailed(const TandryError& error) {
  if (closedByUs_) return;
  std::vector<std::string> joining;
  bool refused = false;
  for (auto& [name, entry] : channels_) {
    if (entry.state == ChannelState::joining) joining.push_back(name);
    if (entry.state == ChannelState::refused) refused = true;
  }
  if (joining.empty() && !refused) {
    publish(RealtimeStatus::State::disconnected);
    return;
  }
  publish(RealtimeStatus::State::reconnecting);
  Payload payload{{"reason", JSONValue::string(error.description())}};
  for (auto& [name, entry] : channels_) {
    if (entry.state == ChannelState::refused) retryLater(name, false);
  }
  for (const auto& name : joining) {
    auto& entry = channels_[name];
    entry.state = ChannelState::refused;
    entry.refusal = payload;
    auto waiters = std::exchange(entry.waiters, {});
    retryLater(name, false);
    auto failure = joinError("join_failed",
                             std::string(Texts::realtimeJoin) + name + " failed: " + responseText(payload),
                             JSONValue::object(payload));
    for (auto& waiter : waiters) waiter->done.set(std::unexpected(failure));
  }
}

void RealtimeSocket::retryChannelsNow() {
  for (auto& [name, entry] : channels_) {
    if (entry.state != ChannelState::refused) continue;
    entry.retry.cancel();
    entry.retry = {};
    if (reconnect_.valid()) continue;
    entry.state = ChannelState::joining;
    if (isOpen()) {
      spawnHere([name](std::shared_ptr<RealtimeSocket> self) -> Task<void> { co_await self->sendJoin(name); });
    } else if (!task_ && !opening_) {
      spawnHere([](std::shared_ptr<RealtimeSocket> self) -> Task<void> {
        if (self->wantsSocket()) co_await self->open();
      });
    }
  }
}

void RealtimeSocket::closeChannels() {
  std::vector<std::string> names;
  for (auto& [name, entry] : channels_) {
    entry.state = ChannelState::closed;
    entry.joinRef.reset();
    entry.retry.cancel();
    entry.retry = {};
    entry.refusals = 0;
    entry.asking.reset();
    auto waiters = std::exchange(entry.waiters, {});
    auto failure = joinError("socket_closed", std::string(Texts::realtimeJoin) + name + std::string(Texts::realtimeSocketWasClosed));
    for (auto& waiter : waiters) waiter->done.set(std::unexpected(failure));
    names.push_back(name);
  }
  for (const auto& name : names) call(name, EventKey{EventKey::Kind::closed, ""}, {});
  lastJoin_.clear();
}

// --- Leaving, pushing, broadcasting, listening

void RealtimeSocket::leave(const std::string& name) {
  auto found = channels_.find(name);
  if (found == channels_.end()) return;
  auto& entry = found->second;
  if (entry.state == ChannelState::joined && task_) send(entry.joinRef, topicOf(name), "phx_leave", {});
  if (entry.state == ChannelState::joined && entry.joinRef) {
    auto last = lastJoin_.find(name);
    if (last != lastJoin_.end() && last->second == *entry.joinRef) lastJoin_.erase(last);
  }
  entry.retry.cancel();
  auto waiters = std::exchange(entry.waiters, {});
  channels_.erase(found);
  auto failure = joinError("channel_left", std::string(Texts::realtimeJoin) + name + std::string(Texts::realtimeChannelLeft));
  for (auto& waiter : waiters) waiter->done.set(std::unexpected(failure));
}

namespace {

TandryError notJoined(const std::string& name, const std::string& event) {
  return TandryError{std::string(Texts::realtimeOp) + "." + event, 0, "not_joined",
                     event + std::string(Texts::realtimeOn) + name + std::string(Texts::realtimeJoinFirst), {}, {}, {}};
}

}  // namespace

Task<std::expected<RealtimeSocket::Payload, TandryError>> RealtimeSocket::push(const std::string& name,
                                                                              const std::string& event,
                                                                              const Payload& payload) {
  if (stateOf(name) != ChannelState::joined) co_return std::unexpected(notJoined(name, event));
  auto ref = nextRef();
  std::function<void()> sending = [this, name, event, payload, ref] {
    auto found = channels_.find(name);
    send(found == channels_.end() ? std::nullopt : found->second.joinRef, topicOf(name), event, payload, ref);
  };
  auto reply = co_await awaitReply(ref, sending);
  if (reply.status == "ok") co_return reply.response;
  std::string code = event + "_refused";
  if (auto reason = reply.response.find("reason");
      reason != reply.response.end() && reason->second.stringValue() && !reason->second.stringValue()->empty())
    code = *reason->second.stringValue();
  co_return std::unexpected(TandryError{std::string(Texts::realtimeOp) + "." + event, 0, code,
                                        event + std::string(Texts::realtimeOn) + name +
                                            std::string(Texts::realtimeRefused) + responseText(reply.response),
                                        {}, {}, JSONValue::object(reply.response)});
}

std::expected<void, TandryError> RealtimeSocket::broadcast(const std::string& name, const std::string& event,
                                                           const Payload& payload) {
  auto found = channels_.find(name);
  if (found == channels_.end() || found->second.state != ChannelState::joined)
    return std::unexpected(notJoined(name, "broadcast"));
  auto ref = nextRef();
  unanswered_[ref] = {name, event};
  if (unanswered_.size() > 256) unanswered_.clear();
  send(found->second.joinRef, topicOf(name), "broadcast",
       Payload{{"type", JSONValue::string("broadcast")},
               {"event", JSONValue::string(event)},
               {"payload", JSONValue::object(payload)}},
       ref);
  return {};
}

RealtimeSocket::Remover RealtimeSocket::listen(const std::string& name, EventKey key, Listener listener) {
  auto id = ++nextId_;
  auto& listeners = channels_[name].listeners[key];
  auto changed = listeners ? std::make_shared<std::map<std::uint64_t, Listener>>(*listeners)
                           : std::make_shared<std::map<std::uint64_t, Listener>>();
  (*changed)[id] = std::move(listener);
  listeners = std::move(changed);
  // Not a coroutine itself: the task it gives is the actor's run of a lambda made here, outside
  // any coroutine frame (g++ 12 miscompiles a capturing lambda made inside a lambda coroutine).
  return [weak = weak_from_this(), name, key, id]() -> Task<void> {
    auto self = weak.lock();
    if (!self) return []() -> Task<void> { co_return; }();
    return self->actor_.run([self, name, key, id]() -> Task<void> {
      auto found = self->channels_.find(name);
      if (found == self->channels_.end()) co_return;
      auto listeners = found->second.listeners.find(key);
      if (listeners == found->second.listeners.end() || !listeners->second->contains(id)) co_return;
      auto changed = std::make_shared<std::map<std::uint64_t, Listener>>(*listeners->second);
      changed->erase(id);
      listeners->second = std::move(changed);
    });
  };
}

void RealtimeSocket::call(const std::string& name, const EventKey& key, const Payload& payload) {
  auto found = channels_.find(name);
  if (found == channels_.end()) return;
  auto listeners = found->second.listeners.find(key);
  if (listeners == found->second.listeners.end()) return;
  // Held while they run: a listener may register or remove listeners meanwhile.
  auto each = listeners->second;
  for (const auto& [id, listener] : *each) listener(payload);
}

// --- The handle

Task<RealtimeSocket::ChannelState> RealtimeSocket::Channel::state() const {
  return socket_->actor_.run([socket = socket_, name = name_]() -> Task<ChannelState> { co_return socket->stateOf(name); });
}

Task<std::optional<std::uint64_t>> RealtimeSocket::Channel::logSeq() const {
  return socket_->actor_.run([socket = socket_, name = name_]() -> Task<std::optional<std::uint64_t>> {
    auto found = socket->channels_.find(name);
    co_return found == socket->channels_.end() ? std::nullopt : found->second.logSeq;
  });
}

Task<JoinResult> RealtimeSocket::Channel::join() const {
  return socket_->actor_.run([socket = socket_, name = name_, after = after_]() -> Task<JoinResult> {
    co_return co_await socket->join(name, after);
  });
}

Task<void> RealtimeSocket::Channel::want() const {
  return socket_->actor_.run([socket = socket_, name = name_, after = after_]() -> Task<void> {
    socket->want(name, after);
    co_return;
  });
}

Task<void> RealtimeSocket::Channel::leave() const {
  return socket_->actor_.run([socket = socket_, name = name_]() -> Task<void> {
    socket->leave(name);
    co_return;
  });
}

Task<std::expected<RealtimeSocket::Payload, TandryError>> RealtimeSocket::Channel::push(std::string event,
                                                                                       Payload payload) const {
  return socket_->actor_.run([socket = socket_, name = name_, event = std::move(event),
                              payload = std::move(payload)]() -> Task<std::expected<Payload, TandryError>> {
    co_return co_await socket->push(name, event, payload);
  });
}

Task<JoinResult> RealtimeSocket::Channel::broadcast(std::string event, Payload payload) const {
  return socket_->actor_.run(
      [socket = socket_, name = name_, event = std::move(event), payload = std::move(payload)]() -> Task<JoinResult> {
        co_return socket->broadcast(name, event, payload);
      });
}

Task<RealtimeSocket::Remover> RealtimeSocket::Channel::on(std::string event, Listener listener) const {
  return socket_->actor_.run([socket = socket_, name = name_, event = std::move(event),
                              listener = std::move(listener)]() -> Task<Remover> {
    co_return socket->listen(name, EventKey{EventKey::Kind::system, event}, listener);
  });
}

Task<RealtimeSocket::Remover> RealtimeSocket::Channel::onBroadcast(std::string event, Listener listener) const {
  return socket_->actor_.run([socket = socket_, name = name_, event = std::move(event),
                              listener = std::move(listener)]() -> Task<Remover> {
    co_return socket->listen(name, EventKey{EventKey::Kind::broadcast, event}, listener);
  });
}

Task<RealtimeSocket::Remover> RealtimeSocket::Channel::onRefused(Listener listener) const {
  return on("refused", std::move(listener));
}

Task<RealtimeSocket::Remover> RealtimeSocket::Channel::onClosed(std::function<void()> handler) const {
  return socket_->actor_.run([socket = socket_, name = name_, handler = std::move(handler)]() -> Task<Remover> {
    co_return socket->listen(name, EventKey{EventKey::Kind::closed, ""}, [handler](const Payload&) { handler(); });
  });
}

Task<RealtimeSocket::Remover> RealtimeSocket::Channel::onJoined(std::function<void()> handler) const {
  return socket_->actor_.run([socket = socket_, name = name_, handler = std::move(handler)]() -> Task<Remover> {
    co_return socket->listen(name, EventKey{EventKey::Kind::joined, ""}, [handler](const Payload&) { handler(); });
  });
}

}  // namespace Tandry
