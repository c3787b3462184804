#pragma once

#include "Tandro/BackendError.hpp"
#include "Tandro/BackendUploadProgress.hpp"
#include "Tandro/Gateway/GatewayHandle.hpp"
#include "Tandro/TDFileSource.hpp"
#include "Tandro/TDSseParser.hpp"
#include "Tandro/JSONDecoder.hpp"
#include "Tandro/TDRoutes.hpp"
#include "Tandro/Transit/BackendTransit.hpp"
#include "Tandro/Transit/TransitCall.hpp"
#include "Tandro/UploadRoute.hpp"
#include "Tandry/Runtime/AsyncStream.hpp"
#include "Tandry/Runtime/Locked.hpp"
#include "Tandry/Runtime/Task.hpp"
#include "Tandry/Call/TandryStreaming.hpp"
#include "Tandry/Call/TandryTransport.hpp"
#include "Tandry/Text/WireText.hpp"

#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Tandro {

// The client of one backend of the project: an immutable value that turns route values into calls
// of the core library's transport and reports every failure as a BackendError (typed calls as the
// route's own failure made from it). The core client makes it (tandro); a client without a
// transport says why in `unavailable` and fails every call with that text.
class TndBackendClient {
 public:
  template <class T>
  using Task = Tandry::Runtime::Task<T>;
  using Headers = std::map<std::string, std::string>;

  std::shared_ptr<Tandry::TandryTransport> transport;
  std::optional<std::string> unavailable;
  std::optional<UploadRoute> uploads;
  std::function<std::optional<std::string>()> me;
  std::optional<BackendTransit> transit;
  // The realtime topics of this backend, shared by every client of one SDK client; none where
  // the SDK client has no socket.
  std::shared_ptr<GatewayTransport> gateways;
  // The hosted chats of chat topics, shared like the gateways; a client of its own when none.
  std::shared_ptr<GatewayChats> chats;

  // Joins the gateway's topic; `history` asks a durable topic for its log from the start. The
  // handle's operations run on the caller's executor.
  template <TDGateway G>
  Task<std::expected<std::shared_ptr<GatewayHandle<G>>, TDGatewayError>> join(const G& value, bool history) const {
    auto transport = gateways;
    std::optional<TDGatewayError> refused;
    if (!topicFits(value.topic(), G::pattern()))
      refused = TDGatewayError::invalidParams();
    else if (!transport)
      refused = TDGatewayError::notConnected();
    if (refused) co_return std::unexpected(std::move(*refused));
    auto registry = chats;
    if (!registry) registry = GatewayChats::make();
    auto joined = co_await joinTopic<G>(value, std::move(transport), history && G::durable(), std::move(registry), me);
    co_return joined;
  }

  // The join of a topic that fits, over the transport; `replays` asks for the log from the start.
  // A chat topic's chat is held in `chats` before the join, and let go again when the join fails.
  template <TDGateway G>
  static Task<std::expected<std::shared_ptr<GatewayHandle<G>>, TDGatewayError>> joinTopic(
      G gateway, std::shared_ptr<GatewayTransport> transport, bool replays,
      std::shared_ptr<GatewayChats> chats = nullptr, std::function<std::optional<std::string>()> me = {}) {
    const std::string topic = gateway.topic();
    std::shared_ptr<TDChat> chat;
    if constexpr (TDChatGateway<G>) {
      if (!chats) chats = GatewayChats::make();
      chat = co_await chats->hold(topic, transport, me, replays);
    }
    // A disconnect while the join is under way ends it: watched from before the join until the
    // handle's own watcher is in place.
    auto closed = std::make_shared<Tandry::Locked<bool>>(false);
    GatewayTransport::ClosedHandler onClosed = [closed] { closed->withLock([](bool& flag) { flag = true; }); };
    auto watcher = co_await transport->gatewayOnClosed(topic, std::move(onClosed));
    const std::optional<std::uint64_t> after = replays ? std::optional<std::uint64_t>(0) : std::nullopt;
    auto joined = co_await transport->gatewayJoin(topic, after);
    if (!joined) {
      co_await transport->gatewayUnsubscribe(watcher);
      if (chat) co_await chats->release(topic);
      co_return std::unexpected(joined.error());
    }
    auto executor = co_await boost::asio::this_coro::executor;
    auto handle = GatewayHandle<G>::holding(std::move(gateway), transport, executor, chat, chats);
    co_await handle->watchClose();
    co_await transport->gatewayUnsubscribe(watcher);
    if (closed->withLock([](bool& flag) { return flag; })) {
      co_await handle->leave();
      co_return std::unexpected(TDGatewayError::socketClosed());
    }
    std::expected<std::shared_ptr<GatewayHandle<G>>, TDGatewayError> made(std::move(handle));
    co_return made;
  }

  // A route with a JSON answer.
  template <TDEndpoint R>
  Task<std::expected<typename R::Response, typename R::Failure>> call(const R& route) const {
    const TDRequest request = route.tdRequest();
    const bool idempotent = routeIdempotent(route);
    const std::optional<TDEncryption> encryption = routeEncryption(route);
    auto bytes = co_await routeBytes(request, idempotent, encryption);
    if (!bytes) co_return std::unexpected(typename R::Failure(bytes.error()));
    auto value = read<typename R::Response>(*bytes);
    if (!value) co_return std::unexpected(typename R::Failure(value.error()));
    co_return std::move(*value);
  }

  // A route whose answer body is dropped unread (an empty answer is fine).
  template <TDVoidEndpoint R>
  Task<std::expected<void, typename R::Failure>> call(const R& route) const {
    const TDRequest request = route.tdRequest();
    const bool idempotent = routeIdempotent(route);
    const std::optional<TDEncryption> encryption = routeEncryption(route);
    auto bytes = co_await routeBytes(request, idempotent, encryption);
    if (!bytes) co_return std::unexpected(typename R::Failure(bytes.error()));
    co_return std::expected<void, typename R::Failure>();
  }

  // A route's server-sent events, each event's data read as Element, once the answer's head came.
  // The sequence ends with the answer, or with a BackendError whose code tells the cause: an
  // "error" event ("stream_failed", "stream failed: " and its data), an event that does not read
  // ("decoding_error"), a line past the cap ("line_too_long") or the answer's own failure
  // ("network_error"). Dropping the sequence stops reading.
  template <TDSseEndpoint R>
  Task<std::expected<Tandry::Runtime::AsyncStream<typename R::Element>, BackendError>> stream(const R& route) const {
    const TDRequest request = route.tdRequest();
    const std::optional<TDEncryption> encryption = routeEncryption(route);
    auto lines = co_await openLines(request, encryption);
    if (!lines) co_return std::unexpected(lines.error());
    auto executor = co_await boost::asio::this_coro::executor;
    co_return pump<typename R::Element>(std::move(*lines), executor);
  }

  using UploadProgress = std::function<void(const BackendUploadProgress&)>;
  // A file with the route's own request, as one multipart POST to the storage upload path of this
  // client's machine.
  template <TDUploadEndpoint R>
  Task<std::expected<typename R::Response, typename R::Failure>> call(const R& route, const TDFileSource& file,
                                                                      const UploadProgress& onProgress) const {
    const TDRequest request = route.authorizeRequest();
    auto bytes = co_await uploadBytes(request, file, onProgress);
    if (!bytes) co_return std::unexpected(typename R::Failure(bytes.error()));
    auto value = read<typename R::Response>(*bytes);
    if (!value) co_return std::unexpected(typename R::Failure(value.error()));
    co_return std::move(*value);
  }
  Task<std::expected<std::string, BackendError>> uploadBytes(const TDRequest& request, const TDFileSource& file,
                                                             const UploadProgress& onProgress) const;

  // The answer's lines of a stream, plain or sealed.
  Task<std::expected<Tandry::TandryLines, BackendError>> openLines(const TDRequest& request,
                                                                   const std::optional<TDEncryption>& encryption) const;

  // Reads lines into events and events into elements on a task of its own.
  template <class E>
  static Tandry::Runtime::AsyncStream<E> pump(Tandry::TandryLines lines, const Tandry::Runtime::Executor& executor) {
    auto [elements, continuation] = Tandry::Runtime::AsyncStream<E>::make();
    auto source = std::make_shared<Tandry::TandryLines>(std::move(lines));
    auto handle = Tandry::Runtime::spawn(executor, [source, continuation]() -> Task<void> {
      TDSseParser parser;
      while (true) {
        std::optional<Tandry::TandryLineBatch> batch;
        std::exception_ptr failure;
        try {
          batch = co_await source->next();
        } catch (const Tandry::TandryError& error) {
          // The core's failure of the answer (the connection lost, its line cap) in this library's
          // own type: a stream ends with a BackendError or a cancellation, nothing else.
          failure = std::make_exception_ptr(streamLost(error));
        } catch (...) {
          failure = std::current_exception();
        }
        if (failure) {
          continuation.finish(failure);
          co_return;
        }
        if (!batch) {
          continuation.finish();
          co_return;
        }
        // The batch's lines in one go: the parser takes any cut of the text.
        for (auto& event : parser.consume(batch->text())) {
          if (event.event == "error") {
            continuation.finish(std::make_exception_ptr(streamFailed(event.payload)));
            co_return;
          }
          auto value = JSONDecoder::tandryDefault().decode<E>(event.payload);
          if (!value) {
            continuation.finish(std::make_exception_ptr(BackendError::decode(CodecFailure(value.error().message))));
            co_return;
          }
          if (!continuation.yield(std::move(*value))) co_return;
        }
        if (parser.overflowed()) {
          continuation.finish(std::make_exception_ptr(lineTooLong()));
          co_return;
        }
      }
    });
    continuation.onTermination([handle] { handle.cancel(); });
    return std::move(elements);
  }
  static BackendError streamFailed(const std::string& payload);
  static BackendError lineTooLong();
  static BackendError streamLost(const Tandry::TandryError& error);

  // A path text ("media/jobs?limit=2": plain segments, escapes sent as written, the query items in
  // the order written) with a body; never marked idempotent.
  template <class T, class B>
  Task<std::expected<T, BackendError>> call(const std::string& path, const B& body, TDMethod method,
                                            const Headers& headers) const {
    const std::optional<TDWireValue> wrapped{TDWireValue(body)};
    co_return co_await untyped<T>(path, wrapped, method, headers);
  }
  template <class T>
  Task<std::expected<T, BackendError>> call(const std::string& path, TDMethod method, const Headers& headers) const {
    const std::optional<TDWireValue> none;
    co_return co_await untyped<T>(path, none, method, headers);
  }

  // The answer's bytes of a route's request, plain or sealed.
  Task<std::expected<std::string, BackendError>> routeBytes(const TDRequest& request, bool idempotent,
                                                            const std::optional<TDEncryption>& encryption) const;
  // One attempt's sending of a sealed call: a call sends it, a stream opens it.
  template <class Sent>
  using SendStep = std::function<Task<std::expected<Sent, Tandry::TandryError>>(const TransitRequest& attempt)>;

  // Checks the route and the client, gathers the call, seals it under the first key of the
  // project's list and sends it; once more, with a freshly fetched list, when the service says the
  // key is retired or unknown. Failures of the send step that are no TandryError pass unchanged.
  template <class Sent>
  Task<std::expected<std::pair<TransitRequest, Sent>, BackendError>> sealedSend(const TDRequest& request,
                                                                                const TDEncryption& encryption,
                                                                                bool idempotent, bool streaming,
                                                                                const SendStep<Sent>& send) const {
    auto prepared = prepareSealed(request, encryption, idempotent, streaming);
    if (!prepared) co_return std::unexpected(prepared.error());
    bool retried = false;
    while (true) {
      auto list = co_await transit->keys->list(transit->config, retried);
      if (!list) co_return std::unexpected(list.error());
      const auto& first = list->keys.front();
      auto attempt = prepared->seal(first.kid, first.key);
      if (!attempt) co_return std::unexpected(attempt.error());
      auto sent = co_await send(*attempt);
      if (sent) co_return std::pair<TransitRequest, Sent>(std::move(*attempt), std::move(*sent));
      const Tandry::TandryError& error = sent.error();
      const bool keyRefused =
          error.status == 400 && (error.code == "encryption_key_retired" || error.code == "encryption_key_unknown");
      if (retried || !keyRefused) co_return std::unexpected(BackendError::from(error));
      retried = true;
      if (error.code == "encryption_key_retired") renewIdempotencyKey(prepared->bare);
    }
  }
  // The checks and the gathered call of the sealed path, before any key is fetched.
  std::expected<TransitCall, BackendError> prepareSealed(const TDRequest& request, const TDEncryption& encryption,
                                                         bool idempotent, bool streaming) const;
  // A fresh "Idempotency-Key" in place of the one the call carries; the service may keep the first
  // answer under the old key.
  static void renewIdempotencyKey(Tandry::TandryCall& call);
  // The binding info of a sealed call: its parts joined by NUL bytes.
  static std::string bindingInfo(const std::string& projectID, const TDRequest& request);

  // The answer's bytes of a route with sealed places, opened.
  Task<std::expected<std::string, BackendError>> sealedBytes(const TDRequest& request, const TDEncryption& encryption,
                                                             bool idempotent) const;
  // Sends one assembled request and gives the answer's body unread.
  Task<std::expected<std::string, BackendError>> plainSend(TDMethod method, const std::string& path,
                                                           const std::vector<Tandry::QueryItem>& query,
                                                           const std::optional<TDWireValue>& body,
                                                           const Headers& headers, bool idempotent) const;

  // The path and query items of an untyped call's path text, or the refusal.
  static std::expected<std::pair<std::string, std::vector<Tandry::QueryItem>>, BackendError> readPathText(
      const std::string& text);
  // The items a URL query parser finds; none when the text is not a valid query.
  static std::vector<Tandry::QueryItem> parseQuery(std::string_view query);

  // Answer bytes read as T with the shared decoder; a failure is `decode`.
  template <class T>
  static std::expected<T, BackendError> read(const std::string& bytes) {
    auto value = JSONDecoder::tandryDefault().decode<T>(bytes);
    if (!value) return std::unexpected(BackendError::decode(CodecFailure(value.error().message)));
    return std::move(*value);
  }

  // The failure that ends a call when the sending itself threw: cancelled, or its text.
  static BackendError sendingFailure(std::exception_ptr failure);

 private:
  template <class T>
  Task<std::expected<T, BackendError>> untyped(const std::string& text, const std::optional<TDWireValue>& body,
                                               TDMethod method, const Headers& headers) const {
    auto target = readPathText(text);
    if (!target) co_return std::unexpected(target.error());
    auto bytes = co_await plainSend(method, target->first, target->second, body, headers, false);
    if (!bytes) co_return std::unexpected(bytes.error());
    co_return read<T>(*bytes);
  }
};

}  // namespace Tandro
