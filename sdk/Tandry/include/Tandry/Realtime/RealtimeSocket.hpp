#pragma once

#include "Tandry/Call/Credentials.hpp"
#include "Tandry/Call/TandryError.hpp"
#include "Tandry/HTTP/HTTPSession.hpp"
#include "Tandry/Realtime/RealtimeConnection.hpp"
#include "Tandry/Realtime/RealtimeFrameSink.hpp"
#include "Tandry/Realtime/RealtimeStatus.hpp"
#include "Tandry/Runtime/Actor.hpp"
#include "Tandry/Runtime/RandomSource.hpp"
#include "Tandry/Runtime/Task.hpp"
#include "Tandry/Text/JSONValue.hpp"
#include "Tandry/Text/URL.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Tandry {

// The SDK's one websocket to the backend's realtime endpoint, an actor. It opens when a channel
// wants it, authenticates with the publishable key or a device-bound token and its proof, confirms
// the connection with a first ping, keeps it alive with heartbeats, reconnects with a jittered
// back-off, and carries named channels (joins, pushes, broadcasts, listeners) as Phoenix frames
// (serialiser 2.0.0). Its connection state is published to `status()`.
class RealtimeSocket : public std::enable_shared_from_this<RealtimeSocket> {
 public:
  // A device proof for the socket's opening request, for a bound token.
  using SessionProof = std::function<Runtime::Task<std::expected<std::optional<std::string>, TandryError>>(
      std::string method, URL url, std::string accessToken)>;
  using Payload = JSONValue::Object;
  // Called synchronously on the socket's executor; must not wait on the socket.
  using Listener = std::function<void(const Payload&)>;
  using Remover = std::function<Runtime::Task<void>()>;
  using Sleep = std::function<Runtime::Task<void>(double seconds)>;
  enum class ChannelState { closed, joining, joined, refused };

  struct Settings {
    URL base;
    std::string publishableKey;
    Credentials::AccessToken accessToken;
    SessionProof sessionProof;
    // The HTTP engine whose trust and executor the websocket uses (nullptr: the default one).
    std::shared_ptr<HTTPSession> session;
    // Makes connections (none: `beastConnector` over the session above).
    RealtimeConnector connector;
    // The published state (none: one on the socket's executor).
    std::shared_ptr<RealtimeStatus> status;
    std::shared_ptr<RealtimeFrameSink> frames;
    // The socket's executor (none: the SDK's shared one).
    std::optional<Runtime::Executor> executor;
    // Every wait, the monotonic and wall clock in seconds, and the jitter's source (none: real
    // time and the system's source).
    Sleep sleep;
    std::function<double()> monotonic;
    std::function<Date()> now;
    std::shared_ptr<Runtime::RandomSource> random;
    double heartbeatSeconds = 25;
    double replyTimeout = 10;
    // How long opening (TCP, TLS, upgrade, first pong) may take.
    double openTimeout = 30;
    std::vector<double> backoff{0.5, 1, 2, 5, 10, 30};
    std::vector<double> refusedBackoff{1, 2, 5, 10, 30, 60, 300};
  };

  static std::shared_ptr<RealtimeSocket> make(Settings settings);
  ~RealtimeSocket();
  RealtimeSocket(const RealtimeSocket&) = delete;
  RealtimeSocket& operator=(const RealtimeSocket&) = delete;

  // The handle of one channel: holds no state, any number may act on one name.
  class Channel {
   public:
    const std::string& name() const { return name_; }
    const std::shared_ptr<RealtimeSocket>& socket() const { return socket_; }
    Runtime::Task<ChannelState> state() const;
    Runtime::Task<std::optional<std::uint64_t>> logSeq() const;
    // Returns once the channel is joined; fails with the refusal, "channel_left" or "socket_closed".
    Runtime::Task<std::expected<void, TandryError>> join() const;
    // Marks the channel wanted; it joins in the background.
    Runtime::Task<void> want() const;
    Runtime::Task<void> leave() const;
    // Sends the event and gives the reply's response.
    Runtime::Task<std::expected<Payload, TandryError>> push(std::string event, Payload payload) const;
    // Sends a broadcast to the other members; a refusal reaches `onRefused`.
    Runtime::Task<std::expected<void, TandryError>> broadcast(std::string event, Payload payload) const;
    Runtime::Task<Remover> on(std::string event, Listener listener) const;
    Runtime::Task<Remover> onBroadcast(std::string event, Listener listener) const;
    Runtime::Task<Remover> onRefused(Listener listener) const;
    Runtime::Task<Remover> onClosed(std::function<void()> handler) const;
    Runtime::Task<Remover> onJoined(std::function<void()> handler) const;

   private:
    friend class RealtimeSocket;
    Channel(std::string name, std::shared_ptr<RealtimeSocket> socket, std::optional<std::uint64_t> after)
        : name_(std::move(name)), socket_(std::move(socket)), after_(after) {}
    std::string name_;
    std::shared_ptr<RealtimeSocket> socket_;
    std::optional<std::uint64_t> after_;
  };

  // A handle; touches nothing.
  Channel channel(std::string name, std::optional<std::uint64_t> after = std::nullopt) {
    return Channel(std::move(name), shared_from_this(), after);
  }
  // Readable at any time.
  const std::shared_ptr<RealtimeStatus>& status() const { return status_; }
  // How many times a connection opened again after an earlier one.
  Runtime::Task<std::int64_t> reconnects();
  // A heartbeat at once, watched for its reply for 10 seconds; back-offs are cut short.
  Runtime::Task<void> probe();
  // The current token to every joined channel.
  Runtime::Task<void> resendAccessToken();
  // Closes the connection and every channel; entries and listeners stay.
  Runtime::Task<void> disconnect();

  const Runtime::Executor& executor() const { return executor_; }

 private:
  struct EventKey {
    enum class Kind { system, broadcast, closed, joined };
    Kind kind;
    std::string name;
    friend auto operator<=>(const EventKey&, const EventKey&) = default;
  };
  struct Waiter;
  struct ChannelEntry {
    ChannelState state = ChannelState::closed;
    std::optional<std::string> joinRef;
    // Each key's listeners as a snapshot that a change replaces, so a frame's listeners are
    // called from the snapshot they had (a listener may add or remove listeners) without a copy.
    std::map<EventKey, std::shared_ptr<const std::map<std::uint64_t, Listener>>> listeners;
    std::vector<std::shared_ptr<Waiter>> waiters;
    std::optional<Payload> refusal;
    std::optional<std::uint64_t> logSeq;
    int refusals = 0;
    Runtime::TaskHandle retry;
    std::optional<std::uint64_t> asking;
  };
  struct Reply {
    std::string status;
    Payload response;
  };
  struct ReplyWait;
  struct Opening;
  // A failure to make the connection request at all, as opposed to a failed connection.
  struct OpenFailure {
    bool unmade = false;
    TandryError error;
  };
  using Connection = std::shared_ptr<RealtimeConnection>;

  explicit RealtimeSocket(Settings settings);

  // Connection (on the socket's executor).
  Runtime::Task<std::expected<void, OpenFailure>> open();
  Runtime::Task<std::expected<std::pair<Connection, std::optional<std::uint64_t>>, OpenFailure>> connect(
      std::shared_ptr<Opening> opening);
  Runtime::Task<std::expected<RealtimeRequest, TandryError>> request();
  void opened(const Connection& connection, std::optional<std::uint64_t> stamp);
  void receive(const Connection& connection, std::optional<std::uint64_t> stamp);
  void closed(const Connection& connection);
  void connectionLost();
  void reconnectFired();
  void startHeartbeat();
  void retryNow();
  void publish(RealtimeStatus::State state);
  bool wantsSocket() const;
  double jittered(double seconds);
  std::string closeReason(const Connection& connection) const;
  void spawnHere(std::function<Runtime::Task<void>(std::shared_ptr<RealtimeSocket>)> work);

  // Frames.
  std::string nextRef();
  void send(const std::optional<std::string>& joinRef, const std::string& topic, const std::string& event,
            const Payload& payload, const std::optional<std::string>& ref = std::nullopt);
  void handle(const std::string& text, std::optional<std::uint64_t> stamp, const Connection& from);
  void handleReply(const std::string& ref, const Payload& payload);
  // Takes what it hands on out of `payload`.
  void handleChannelEvent(const std::string& name, const std::optional<std::string>& joinRef,
                          const std::string& event, Payload& payload);

  // Channels.
  Runtime::Task<std::expected<void, TandryError>> join(const std::string& name, std::optional<std::uint64_t> after);
  void want(const std::string& name, std::optional<std::uint64_t> after);
  void startJoining(const std::string& name);
  Runtime::Task<void> sendJoin(const std::string& name);
  Runtime::Task<Connection> sendJoinOnce(const std::string& name, std::int64_t epoch);
  void joinAnswered(const std::string& name, bool ok, const Payload& response, bool refused);
  void retryLater(const std::string& name, bool timedOut);
  Runtime::Task<Reply> awaitReply(const std::string& ref, const std::function<void()>& sending);
  void resolve(const std::string& ref, Reply reply);
  void failReplies();
  void rejoinAll();
  void openFailed(const TandryError& error);
  void retryChannelsNow();
  void closeChannels();
  void leave(const std::string& name);
  Remover listen(const std::string& name, EventKey key, Listener listener);
  void call(const std::string& name, const EventKey& key, const Payload& payload);
  Runtime::Task<std::expected<Payload, TandryError>> push(const std::string& name, const std::string& event, const Payload& payload);
  std::expected<void, TandryError> broadcast(const std::string& name, const std::string& event,
                                             const Payload& payload);
  ChannelState stateOf(const std::string& name) const;
  bool isOpen() const { return task_ && !opening_; }

  const Settings settings_;
  Runtime::Executor executor_;
  Runtime::Actor actor_;
  std::shared_ptr<RealtimeStatus> status_;
  RealtimeConnector connector_;

  Connection task_;
  std::optional<std::uint64_t> stamp_;
  std::shared_ptr<Opening> opening_;
  std::int64_t ref_ = 0;
  std::map<std::string, ChannelEntry> channels_;
  std::map<std::string, std::shared_ptr<ReplyWait>> replies_;
  std::map<std::string, std::pair<std::string, std::string>> unanswered_;
  Runtime::TaskHandle heartbeat_;
  std::optional<std::string> heartbeatRef_;
  std::uint64_t heartbeatGeneration_ = 0;
  Runtime::TaskHandle reconnect_;
  std::uint64_t reconnectGeneration_ = 0;
  std::int64_t attempts_ = 0;
  bool closedByUs_ = false;
  bool wasOpen_ = false;
  std::int64_t epoch_ = 0;
  std::map<std::string, std::string> lastJoin_;
  RealtimeStatus::State connection_ = RealtimeStatus::State::idle;
  std::int64_t reconnects_ = 0;
  std::uint64_t nextId_ = 0;
};

// The text form of a response inside error messages: compact JSON.
std::string responseText(const JSONValue::Object& response);

}  // namespace Tandry
