#pragma once

#include "Tandro/Chat/TDChat.hpp"
#include "Tandro/Gateway/GatewayTransport.hpp"
#include "Tandry/Runtime/Actor.hpp"
#include "Tandry/Runtime/SharedContext.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Tandro {

// The hosted chats of chat topics, one per topic however many handles joined it: the first hold
// makes the chat and its one subscription to the topic's "chat" events, each later hold only
// counts, and the release that brings the count to zero ends the chat and removes its
// subscription. An ended chat is never handed out again. An actor: holds and releases run one at a
// time, up to their waits, and each writes its entry before its first wait.
class GatewayChats : public std::enable_shared_from_this<GatewayChats> {
 public:
  template <class T>
  using Task = Tandry::Runtime::Task<T>;

  // An empty registry; its chats do their own work on the timing's executor and clock.
  static std::shared_ptr<GatewayChats> make(Tandry::Runtime::Executor executor = Tandry::Runtime::sharedExecutor(),
                                            TDChat::Timing timing = TDChat::Timing::standard());

  GatewayChats(const GatewayChats&) = delete;
  GatewayChats& operator=(const GatewayChats&) = delete;

  // The topic's shared chat, once its subscription is in place. The transport, `me` and
  // `replays` are used only by the hold that makes the chat. Never fails; a hold whose caller is
  // cancelled while it waits is undone before the cancellation goes on.
  Task<std::shared_ptr<TDChat>> hold(std::string topic, std::shared_ptr<GatewayTransport> transport, TDChat::Me me,
                                     bool replays);
  // Drops one hold of the topic; nothing for a topic not held.
  Task<void> release(std::string topic);
  // How many holds the topic has (0 when not held).
  Task<std::int64_t> count(std::string topic);

 private:
  struct Listening;
  struct Held {
    std::int64_t count = 0;
    std::shared_ptr<TDChat> chat;
    std::shared_ptr<GatewayTransport> transport;
    std::shared_ptr<Listening> listening;
  };
  GatewayChats(Tandry::Runtime::Executor executor, TDChat::Timing timing);
  Task<void> dropOne(std::string topic);

  Tandry::Runtime::Actor actor_;
  TDChat::Timing timing_;
  std::map<std::string, Held> held_;
};

}  // namespace Tandro
