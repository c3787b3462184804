#pragma once

#include "Tandry/Runtime/AsyncStream.hpp"
#include "Tandry/Runtime/Task.hpp"
#include "Tandry/Text/Date.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Tandry {

// The realtime socket's connection state for views: what it is, since when, and every later
// change. Confined to the application's main executor; the socket, its only writer, yields states
// into an intake from its own executor and a task on the main executor applies them in order.
class RealtimeStatus : public std::enable_shared_from_this<RealtimeStatus> {
 public:
  enum class State { idle, connecting, connected, reconnecting, disconnected };
  static std::string_view rawValue(State state);
  static std::optional<State> fromRaw(std::string_view raw);

  // Starts the applying task on `main`.
  static std::shared_ptr<RealtimeStatus> make(Runtime::Executor main);
  // Ends the applying task (its wait for the socket's next state).
  ~RealtimeStatus();

  // On the main executor.
  State state() const { return state_; }
  std::optional<Date> since() const { return since_; }
  // Each change applied after this call, in order; the current state is not given first.
  Runtime::AsyncStream<State> changes();

  // The intake, for the socket: never blocks, from any thread.
  void told(State state) const { intake_.yield(state); }

  std::size_t followerCount() const { return followers_.size(); }

 private:
  RealtimeStatus(Runtime::Executor main, Runtime::AsyncStream<State>::Continuation intake);
  void apply(State state);

  Runtime::Executor main_;
  Runtime::AsyncStream<State>::Continuation intake_;
  State state_ = State::idle;
  std::optional<Date> since_;
  std::map<std::uint64_t, Runtime::AsyncStream<State>::Continuation> followers_;
  std::uint64_t nextFollower_ = 0;
};

}  // namespace Tandry
