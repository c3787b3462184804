#pragma once

#include "Tandro/Chat/State.hpp"
#include "Tandro/Chat/TDChat.hpp"

#include <Tandry/Runtime/Task.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace Tandro {

// What a view holds to show one hosted chat: the chat's current state, following its update
// stream on the application's main executor for as long as the model lives or until the chat
// ends. Observers are told, on the main executor, only when a state arrives that differs from the
// one held; an equal state replaces it silently. Read `state()` and observe on the main thread; the
// model does no locking of its own.
class TDChatModel : public std::enable_shared_from_this<TDChatModel> {
 public:
  using Observer = std::function<void()>;
  // Removes one observer; harmless to call again, or after the model is gone.
  using Remover = std::function<void()>;

  // Starts following at once on `main`; the following task keeps the chat alive, never the model.
  static std::shared_ptr<TDChatModel> make(std::shared_ptr<TDChat> chat, Tandry::Runtime::Executor main);
  // Stops following: the chat's stream loses its subscriber.
  ~TDChatModel();
  TDChatModel(const TDChatModel&) = delete;
  TDChatModel& operator=(const TDChatModel&) = delete;

  const TDChat::State& state() const { return state_; }
  // Told after each change of `state()`.
  Remover observe(Observer observer);
  // Until the chat's stream finished (the chat ended) or the model was released.
  bool following() const { return following_; }

 private:
  explicit TDChatModel(TDChat::State state) : state_(std::move(state)) {}
  static Tandry::Runtime::Task<void> follow(std::shared_ptr<TDChat> chat, std::weak_ptr<TDChatModel> model);
  void store(TDChat::State state);

  TDChat::State state_;
  bool following_ = true;
  std::uint64_t nextObserver_ = 0;
  std::map<std::uint64_t, Observer> observers_;
  Tandry::Runtime::TaskHandle task_;
};

}  // namespace Tandro
