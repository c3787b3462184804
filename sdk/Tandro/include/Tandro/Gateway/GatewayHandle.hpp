#pragma once

#include "Tandro/Gateway/GatewayChats.hpp"
#include "Tandro/Gateway/GatewayTransport.hpp"
#include "Tandro/Gateway/TDGateway.hpp"
#include "Tandry/Runtime/Actor.hpp"
#include "Tandry/Runtime/SharedContext.hpp"

#include <map>
#include <memory>
#include <vector>

namespace Tandro {

// One join of a gateway's topic: handlers for its decoded events, messages sent with their
// replies, its log position, and the leave that undoes the join. An actor: its operations run one
// at a time, up to their waits. A handle dropped without leave() still removes its registrations,
// releases its chat and undoes its join, through a task on the SDK's executor (each step nothing
// when the transport or the chat registry is gone). A handle of a chat topic also gives the topic's
// shared chat, which stays readable after the handle left.
template <TDGateway G>
class GatewayHandle : public std::enable_shared_from_this<GatewayHandle<G>> {
 public:
  template <class T>
  using Task = Tandry::Runtime::Task<T>;
  using Event = typename G::Event;
  using Send = typename G::Send;
  using Reply = typename G::Reply;
  using Id = Tandry::UUID;
  using Token = GatewayTransport::Token;
  using Handler = std::function<void(const Event&)>;

  // A handle that holds nothing: no join to undo, no registrations, not ended; a chat topic's
  // gives the shared empty chat.
  static std::shared_ptr<GatewayHandle> make(G gateway, std::shared_ptr<GatewayTransport> transport,
                                             Tandry::Runtime::Executor executor = Tandry::Runtime::sharedExecutor()) {
    std::shared_ptr<TDChat> empty;
    if constexpr (TDChatGateway<G>) empty = TDChat::sharedEmpty();
    return std::shared_ptr<GatewayHandle>(
        new GatewayHandle(std::move(gateway), std::move(transport), executor, false, std::move(empty), nullptr));
  }
  // The join's form: a handle that owns one join of its topic and, for a chat topic, one hold of
  // its chat in `chats` (dropped when there is no chat).
  static std::shared_ptr<GatewayHandle> holding(G gateway, std::shared_ptr<GatewayTransport> transport,
                                                Tandry::Runtime::Executor executor,
                                                std::shared_ptr<TDChat> chat = nullptr,
                                                std::shared_ptr<GatewayChats> chats = nullptr) {
    if (!chat) chats.reset();
    return std::shared_ptr<GatewayHandle>(new GatewayHandle(std::move(gateway), std::move(transport), executor, true,
                                                            std::move(chat), std::move(chats)));
  }

  GatewayHandle(const GatewayHandle&) = delete;
  GatewayHandle& operator=(const GatewayHandle&) = delete;

  ~GatewayHandle() {
    if (ended_) return;
    // Only what the clean-up needs travels: the transport and the registry (weakly), the tokens
    // and the join.
    std::vector<Token> tokens;
    for (auto& [id, list] : registrations_) tokens.insert(tokens.end(), list.begin(), list.end());
    if (closer_) tokens.push_back(*closer_);
    if (tokens.empty() && !holds_ && !chats_) return;
    std::weak_ptr<GatewayTransport> weak = transport_;
    std::weak_ptr<GatewayChats> registry = chats_;
    const bool releases = bool(chats_);
    Tandry::Runtime::spawn(Tandry::Runtime::sharedExecutor(),
                           [weak, registry, releases, tokens = std::move(tokens), holds = holds_,
                            topic = topic_]() -> Task<void> {
                             auto transport = weak.lock();
                             if (transport)
                               for (const auto& token : tokens) co_await transport->gatewayUnsubscribe(token);
                             if (auto chats = registry.lock(); chats && releases) co_await chats->release(topic);
                             if (transport && holds) co_await transport->gatewayLeave(topic);
                           });
  }

  const G& gateway() const { return gateway_; }
  const std::string& topic() const { return topic_; }
  const std::shared_ptr<GatewayTransport>& transport() const { return transport_; }

  // The topic's shared chat; the shared empty chat for a handle that holds none. Still the same
  // chat, ended, once the handle has left.
  const std::shared_ptr<TDChat>& chat() const
    requires TDChatGateway<G>
  {
    return heldChat_ ? heldChat_ : TDChat::sharedEmpty();
  }

  // The last log position the transport has seen on the topic; also after leaving.
  Task<std::optional<std::uint64_t>> seq() const { return transport_->gatewaySeq(topic_); }

  // Registers a handler of decoded events (called on the transport's side, from any thread).
  Task<Id> on(Handler handler) {
    return actor_.run([self = this->shared_from_this(), handler = std::move(handler)]() -> Task<Id> {
      const Id id = Id::random();
      if (self->ended_) co_return id;
      std::vector<Token> tokens;
      for (const auto& name : G::eventNames()) {
        auto payloadHandler = [handler, name](const std::string& payload) {
          auto event = G::decodeEvent(name, payload);
          if (event && *event) handler(**event);
        };
        tokens.push_back(co_await self->transport_->gatewaySubscribe(self->topic_, name, std::move(payloadHandler)));
      }
      if (self->ended_) {
        for (const auto& token : tokens) co_await self->transport_->gatewayUnsubscribe(token);
        co_return id;
      }
      self->registrations_[id] = std::move(tokens);
      co_return id;
    });
  }

  // Removes a registration; an unknown id does nothing.
  Task<void> off(Id id) {
    return actor_.run([self = this->shared_from_this(), id]() -> Task<void> {
      auto found = self->registrations_.find(id);
      if (found == self->registrations_.end()) co_return;
      auto tokens = std::move(found->second);
      self->registrations_.erase(found);
      for (const auto& token : tokens) co_await self->transport_->gatewayUnsubscribe(token);
    });
  }

  // Sends a message and reads its reply.
  Task<std::expected<Reply, TDGatewayError>> send(Send message) {
    return actor_.run([self = this->shared_from_this(), message = std::move(message)]() -> Task<std::expected<Reply, TDGatewayError>> {
      auto encoded = G::encode(message);
      if (!encoded) co_return std::unexpected(encoded.error().error.value_or(TDGatewayError::invalidMessage()));
      if (self->ended_) co_return std::unexpected(TDGatewayError::notJoined());
      auto reply = co_await self->transport_->gatewaySend(self->topic_, encoded->event, encoded->payload);
      if (!reply) co_return std::unexpected(reply.error());
      auto decoded = G::decodeReply(*reply, message);
      if (!decoded) co_return std::unexpected(decoded.error().error.value_or(TDGatewayError::undecodableReply()));
      co_return std::move(*decoded);
    });
  }

  // Leaves the topic; a second call does nothing.
  Task<void> leave() {
    return actor_.run([self = this->shared_from_this()]() -> Task<void> {
      if (self->ended_) co_return;
      // All state is taken before the first wait.
      self->ended_ = true;
      auto registrations = std::exchange(self->registrations_, {});
      auto closer = std::exchange(self->closer_, std::nullopt);
      const bool holds = std::exchange(self->holds_, false);
      auto chats = std::exchange(self->chats_, nullptr);
      for (const auto& [id, tokens] : registrations)
        for (const auto& token : tokens) co_await self->transport_->gatewayUnsubscribe(token);
      if (closer) co_await self->transport_->gatewayUnsubscribe(*closer);
      if (chats) co_await chats->release(self->topic_);
      if (holds) co_await self->transport_->gatewayLeave(self->topic_);
    });
  }

  // Leaves by itself when the socket closes the topic's channel.
  Task<void> watchClose() {
    return actor_.run([self = this->shared_from_this()]() -> Task<void> {
      if (self->closer_ || self->ended_) co_return;
      std::weak_ptr<GatewayHandle> weak = self;
      auto executor = self->executor_;
      // The handler and the call are made before the await: g++ 12 destroys a temporary made inside
      // a co_await expression twice, which here let go of the handle's count a second time.
      typename GatewayTransport::ClosedHandler onClosed = [weak, executor] {
        auto handle = weak.lock();
        if (!handle) return;
        Tandry::Runtime::spawn(executor, [handle]() -> Task<void> { co_await handle->leave(); });
      };
      auto watching = self->transport_->gatewayOnClosed(self->topic_, std::move(onClosed));
      auto token = co_await std::move(watching);
      if (self->ended_) {
        co_await self->transport_->gatewayUnsubscribe(token);
        co_return;
      }
      self->closer_ = token;
    });
  }

  // Whether the handle has left (read on its actor).
  Task<bool> ended() {
    return actor_.run([self = this->shared_from_this()]() -> Task<bool> { co_return self->ended_; });
  }

 private:
  GatewayHandle(G gateway, std::shared_ptr<GatewayTransport> transport, Tandry::Runtime::Executor executor, bool holds,
                std::shared_ptr<TDChat> chat, std::shared_ptr<GatewayChats> chats)
      : gateway_(std::move(gateway)),
        topic_(gateway_.topic()),
        transport_(std::move(transport)),
        executor_(executor),
        actor_(executor),
        holds_(holds),
        heldChat_(std::move(chat)),
        chats_(std::move(chats)) {}

  G gateway_;
  std::string topic_;
  std::shared_ptr<GatewayTransport> transport_;
  Tandry::Runtime::Executor executor_;
  Tandry::Runtime::Actor actor_;
  std::map<Id, std::vector<Token>> registrations_;
  bool holds_ = false;
  bool ended_ = false;
  std::optional<Token> closer_;
  std::shared_ptr<TDChat> heldChat_;
  // The registry that counts this handle's hold on heldChat_, while it holds one.
  std::shared_ptr<GatewayChats> chats_;
};

}  // namespace Tandro
