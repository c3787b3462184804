#include "Tandry/Realtime/RealtimeSocket.hpp"

#include "SocketParts.hpp"
#include "Tandry/Text/Texts.hpp"
#include "Tandry/Proof/DPoP.hpp"
#include "Tandry/Runtime/Cancelled.hpp"
#include "Tandry/Runtime/Clock.hpp"
#include "Tandry/Runtime/SharedContext.hpp"
#include "Tandry/Runtime/SystemLog.hpp"

#include <algorithm>
#include <chrono>

namespace Tandry {

using Runtime::Task;
using State = RealtimeStatus::State;

struct RealtimeSocket::Opening {
  using Result = std::expected<std::pair<Connection, std::optional<std::uint64_t>>, OpenFailure>;
  OneShot<Result> done;
  Runtime::TaskHandle task;
};

namespace {

TandryError socketError(std::string code, std::string message) {
  return TandryError{std::string(Texts::realtimeOp), 0, std::move(code), std::move(message), {}, {}, {}};
}

}  // namespace

std::shared_ptr<RealtimeSocket> RealtimeSocket::make(Settings settings) {
  return std::shared_ptr<RealtimeSocket>(new RealtimeSocket(std::move(settings)));
}

RealtimeSocket::RealtimeSocket(Settings settings)
    : settings_(std::move(settings)),
      executor_(settings_.executor ? *settings_.executor : Runtime::sharedExecutor()),
      actor_(executor_),
      status_(settings_.status ? settings_.status : RealtimeStatus::make(executor_)),
      connector_(settings_.connector ? settings_.connector
                                     : beastConnector(settings_.session ? settings_.session
                                                                        : HTTPSession::defaultSession())) {}

RealtimeSocket::~RealtimeSocket() {
  // The receive loop holds the connection, not the socket: ending it ends the loop.
  if (task_) task_->close(1000);
}

void RealtimeSocket::spawnHere(std::function<Task<void>(std::shared_ptr<RealtimeSocket>)> work) {
  Runtime::spawn(actor_.executor(), [self = shared_from_this(), work = std::move(work)]() -> Task<void> {
    co_await work(self);
  });
}

double RealtimeSocket::jittered(double seconds) {
  auto random = settings_.random ? settings_.random : Runtime::systemRandom();
  return seconds * (0.8 + 0.4 * random->unit());
}

void RealtimeSocket::publish(State state) {
  if (state == connection_) return;
  connection_ = state;
  status_->told(state);
}

bool RealtimeSocket::wantsSocket() const {
  return std::any_of(channels_.begin(), channels_.end(), [](const auto& entry) {
    return entry.second.state == ChannelState::joining || entry.second.state == ChannelState::refused;
  });
}

std::string RealtimeSocket::closeReason(const Connection& connection) const {
  int code = connection ? connection->closeCode() : 0;
  if (code == 0) return std::string(Texts::realtimeDropped);
  return "closed (" + std::to_string(code) + ")";
}


// --- Opening

Task<std::expected<void, RealtimeSocket::OpenFailure>> RealtimeSocket::open() {
  if (task_ && !opening_) co_return std::expected<void, OpenFailure>{};
  if (opening_) {
    auto attempt = opening_;
    auto result = co_await attempt->done.wait();
    if (!result) co_return std::unexpected(result.error());
    co_return std::expected<void, OpenFailure>{};
  }
  closedByUs_ = false;
  if (connection_ != State::connecting && connection_ != State::reconnecting) publish(State::connecting);
  auto attempt = std::make_shared<Opening>();
  opening_ = attempt;
  attempt->task = Runtime::spawn(
      actor_.executor(),
      [self = shared_from_this(), attempt]() -> Task<void> { attempt->done.set(co_await self->connect(attempt)); },
      [attempt](std::exception_ptr failure) {
        if (failure)
          attempt->done.set(std::unexpected(
              OpenFailure{false, socketError("socket_closed", std::string(Texts::realtimeClosedWhileOpening))}));
      });
  auto result = co_await attempt->done.wait();
  if (result) {
    auto [connection, stamp] = *result;
    if (opening_ == attempt && task_ == connection && !closedByUs_) {
      opening_ = nullptr;
      opened(connection, stamp);
      co_return std::expected<void, OpenFailure>{};
    }
    if (connection != task_) connection->close(1000);
    result = std::unexpected(OpenFailure{false, socketError("socket_closed", std::string(Texts::realtimeClosedWhileOpening))});
  }
  if (opening_ == attempt) {
    opening_ = nullptr;
    if (result.error().unmade)
      openFailed(result.error().error);
    else
      connectionLost();
  }
  co_return std::unexpected(result.error());
}

Task<std::expected<std::pair<RealtimeSocket::Connection, std::optional<std::uint64_t>>, RealtimeSocket::OpenFailure>>
RealtimeSocket::connect(std::shared_ptr<Opening> opening) {
  std::optional<std::uint64_t> stamp;
  if (settings_.frames) stamp = settings_.frames->ownerGeneration();
  auto made = co_await request();
  if (!made) co_return std::unexpected(OpenFailure{true, made.error()});
  if (opening_ != opening || co_await Runtime::isCancelled()) throw Runtime::Cancelled();
  Connection connection = connector_(*made);
  task_ = connection;
  stamp_ = stamp;
  // Opening has a time limit: past it the connection is dropped, which ends its open.
  auto overdue = std::make_shared<bool>(false);
  auto limit = Runtime::spawn(actor_.executor(), [self = shared_from_this(), connection, overdue]() -> Task<void> {
    co_await sleepFor(self->settings_.sleep, self->settings_.openTimeout);
    *overdue = true;
    connection->close(1006);
  });
  auto pong = co_await connection->open();
  limit.cancel();
  if (!pong) {
    if (task_ == connection) task_ = nullptr;
    std::string why = *overdue ? std::string(Texts::realtimeOpenTimedOut) : pong.error();
    SystemLog::write(SystemLog::Level::error, "realtime", std::string(Texts::realtimeCouldNotOpen) + why);
    co_return std::unexpected(OpenFailure{false, socketError("network_error", std::string(Texts::realtimeCouldNotOpen) + why)});
  }
  if (settings_.frames) settings_.frames->opened(made->url.absoluteString(), stamp, wallNow(settings_.now));
  co_return std::pair{connection, stamp};
}

Task<std::expected<RealtimeRequest, TandryError>> RealtimeSocket::request() {
  const URL& base = settings_.base;
  if (base.host.empty())
    co_return std::unexpected(socketError("invalid_url", std::string(Texts::realtimeNoAddress) + base.absoluteString()));
  RealtimeRequest made;
  made.url = base;
  made.url.scheme = base.scheme == "http" ? "ws" : "wss";
  made.url.path = std::string(Texts::realtimePath);
  made.url.query = "vsn=2.0.0";
  made.url.fragment.reset();
  URL proofAddress = base;
  proofAddress.path = made.url.path;
  proofAddress.query.reset();
  proofAddress.fragment.reset();
  auto keyed = [&] { made.headers.emplace_back("x-api-key", settings_.publishableKey); };
  if (!settings_.sessionProof || !settings_.accessToken) {
    keyed();
    co_return made;
  }
  auto token = co_await settings_.accessToken();
  if (!token || !*token || !DPoP::isBound(**token)) {
    keyed();
    co_return made;
  }
  auto proof = co_await settings_.sessionProof("GET", proofAddress, **token);
  if (!proof) co_return std::unexpected(proof.error());
  if (!*proof) {
    keyed();
    co_return made;
  }
  made.headers.emplace_back("x-api-key", **token);
  made.headers.emplace_back("DPoP", **proof);
  co_return made;
}

void RealtimeSocket::opened(const Connection& connection, std::optional<std::uint64_t> stamp) {
  attempts_ = 0;
  reconnect_.cancel();
  reconnect_ = {};
  ++reconnectGeneration_;
  if (wasOpen_) ++reconnects_;
  wasOpen_ = true;
  startHeartbeat();
  receive(connection, stamp);
  publish(State::connected);
  rejoinAll();
}

Task<std::vector<RealtimeConnection::Incoming>> RealtimeConnection::nextBatch() {
  std::vector<Incoming> one;
  one.push_back(co_await next());
  co_return one;
}

void RealtimeSocket::receive(const Connection& connection, std::optional<std::uint64_t> stamp) {
  // Holds the socket weakly: a released socket closes its connection, which ends this loop. The
  // messages read meanwhile are taken together, with one wake of this executor.
  Runtime::spawn(actor_.executor(), [weak = weak_from_this(), connection, stamp]() -> Task<void> {
    for (;;) {
      auto items = co_await connection->nextBatch();
      auto self = weak.lock();
      if (!self) co_return;
      for (const auto& item : items) {
        if (item.kind == RealtimeConnection::Incoming::Kind::text) {
          self->handle(item.data, stamp, connection);
          continue;
        }
        if (item.kind == RealtimeConnection::Incoming::Kind::binary) {
          // Recorded for the console, never routed: frames are text.
          if (self->settings_.frames)
            self->settings_.frames->record(RealtimeFrameSink::Direction::in, item.data, stamp ? stamp : self->stamp_,
                                           wallNow(self->settings_.now));
          continue;
        }
        if (self->task_ == connection) {
          self->task_ = nullptr;
          auto reason = self->closeReason(connection);
          SystemLog::write(SystemLog::Level::info, "realtime", std::string(Texts::realtimeLost) + reason);
          if (self->settings_.frames)
            self->settings_.frames->closed(reason, self->stamp_, wallNow(self->settings_.now));
          self->connectionLost();
        }
        co_return;
      }
    }
  });
}

void RealtimeSocket::closed(const Connection& connection) {
  if (task_ != connection) return;
  task_ = nullptr;
  if (settings_.frames) settings_.frames->closed(closeReason(connection), stamp_, wallNow(settings_.now));
  connectionLost();
}

void RealtimeSocket::connectionLost() {
  ++heartbeatGeneration_;
  heartbeat_.cancel();
  heartbeat_ = {};
  heartbeatRef_.reset();
  failReplies();
  for (auto& [name, entry] : channels_)
    if (entry.state == ChannelState::joined) entry.state = ChannelState::joining;
  if (closedByUs_) return;
  if (!wantsSocket()) {
    wasOpen_ = false;
    publish(State::disconnected);
    return;
  }
  publish(State::reconnecting);
  if (reconnect_.valid()) return;
  const auto& delays = settings_.backoff;
  double delay = delays.empty() ? 1.0 : jittered(delays[std::min<std::size_t>(attempts_, delays.size() - 1)]);
  ++attempts_;
  auto generation = ++reconnectGeneration_;
  reconnect_ = Runtime::spawn(actor_.executor(), [self = shared_from_this(), delay, generation]() -> Task<void> {
    co_await sleepFor(self->settings_.sleep, delay);
    if (self->reconnectGeneration_ != generation) co_return;
    self->reconnectFired();
  });
}

void RealtimeSocket::reconnectFired() {
  reconnect_ = {};
  if (wantsSocket()) {
    spawnHere([](std::shared_ptr<RealtimeSocket> self) -> Task<void> { co_await self->open(); });
    return;
  }
  wasOpen_ = false;
  publish(State::disconnected);
}

void RealtimeSocket::startHeartbeat() {
  heartbeat_.cancel();
  heartbeatRef_.reset();
  auto generation = ++heartbeatGeneration_;
  heartbeat_ = Runtime::spawn(actor_.executor(), [self = shared_from_this(), generation]() -> Task<void> {
    for (;;) {
      co_await sleepFor(self->settings_.sleep, self->settings_.heartbeatSeconds);
      if (self->heartbeatGeneration_ != generation) co_return;
      if (self->heartbeatRef_ && self->task_) {
        SystemLog::write(SystemLog::Level::info, "realtime", Texts::realtimeHeartbeatUnanswered);
        self->heartbeatRef_.reset();
        auto connection = self->task_;
        connection->close(1006);
        self->task_ = nullptr;
        if (self->settings_.frames)
          self->settings_.frames->closed(self->closeReason(connection), self->stamp_, wallNow(self->settings_.now));
        self->connectionLost();
        co_return;
      }
      auto ref = self->nextRef();
      self->heartbeatRef_ = ref;
      self->send(std::nullopt, "phoenix", "heartbeat", {}, ref);
    }
  });
}

void RealtimeSocket::retryNow() {
  if (reconnect_.valid()) {
    reconnect_.cancel();
    reconnect_ = {};
    ++reconnectGeneration_;
    spawnHere([](std::shared_ptr<RealtimeSocket> self) -> Task<void> {
      if (self->wantsSocket()) co_await self->open();
    });
  }
  retryChannelsNow();
}

Task<std::int64_t> RealtimeSocket::reconnects() {
  return actor_.run([self = shared_from_this()]() -> Task<std::int64_t> { co_return self->reconnects_; });
}

Task<void> RealtimeSocket::probe() {
  return actor_.run([self = shared_from_this()]() -> Task<void> {
    self->retryNow();
    if (!self->task_ || self->opening_) co_return;
    self->startHeartbeat();
    auto ref = self->nextRef();
    self->heartbeatRef_ = ref;
    self->send(std::nullopt, "phoenix", "heartbeat", {}, ref);
    auto connection = self->task_;
    Runtime::spawn(self->actor_.executor(), [self, connection, ref]() -> Task<void> {
      co_await sleepFor(self->settings_.sleep, self->settings_.replyTimeout);
      if (self->task_ != connection || self->heartbeatRef_ != ref) co_return;
      SystemLog::write(SystemLog::Level::info, "realtime", Texts::realtimeProbeUnanswered);
      self->heartbeatRef_.reset();
      connection->close(1006);
      self->closed(connection);
    });
  });
}

Task<void> RealtimeSocket::resendAccessToken() {
  return actor_.run([self = shared_from_this()]() -> Task<void> {
    self->retryNow();
    if (!self->task_ || self->opening_ || !self->settings_.accessToken) co_return;
    auto token = co_await self->settings_.accessToken();
    if (!token || !*token) co_return;
    for (auto& [name, entry] : self->channels_)
      if (entry.state == ChannelState::joined)
        self->send(entry.joinRef, "realtime:" + name, "access_token",
                   Payload{{"access_token", JSONValue::string(**token)}});
  });
}

Task<void> RealtimeSocket::disconnect() {
  return actor_.run([self = shared_from_this()]() -> Task<void> {
    self->closedByUs_ = true;
    self->wasOpen_ = false;
    ++self->epoch_;
    self->reconnect_.cancel();
    self->reconnect_ = {};
    ++self->reconnectGeneration_;
    self->attempts_ = 0;
    ++self->heartbeatGeneration_;
    self->heartbeat_.cancel();
    self->heartbeat_ = {};
    self->heartbeatRef_.reset();
    auto connection = std::exchange(self->task_, nullptr);
    if (self->opening_) {
      self->opening_->task.cancel();
      self->opening_ = nullptr;
    }
    if (connection) {
      connection->close(1000);
      if (self->settings_.frames) self->settings_.frames->closed(std::nullopt, self->stamp_, wallNow(self->settings_.now));
    }
    if (self->connection_ != State::idle && self->connection_ != State::disconnected) self->publish(State::disconnected);
    self->failReplies();
    self->closeChannels();
    co_return;
  });
}

}  // namespace Tandry
