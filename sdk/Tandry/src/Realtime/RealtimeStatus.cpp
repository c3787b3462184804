#include "Tandry/Realtime/RealtimeStatus.hpp"

#include <array>
#include <chrono>

namespace Tandry {

namespace {

constexpr std::array<std::string_view, 5> rawValues{"idle", "connecting", "connected", "reconnecting", "disconnected"};

}  // namespace

std::string_view RealtimeStatus::rawValue(State state) { return rawValues[static_cast<std::size_t>(state)]; }

std::optional<RealtimeStatus::State> RealtimeStatus::fromRaw(std::string_view raw) {
  for (std::size_t index = 0; index < rawValues.size(); ++index)
    if (rawValues[index] == raw) return static_cast<State>(index);
  return std::nullopt;
}

RealtimeStatus::RealtimeStatus(Runtime::Executor main, Runtime::AsyncStream<State>::Continuation intake)
    : main_(std::move(main)), intake_(std::move(intake)) {}

std::shared_ptr<RealtimeStatus> RealtimeStatus::make(Runtime::Executor main) {
  auto [stream, intake] = Runtime::AsyncStream<State>::make();
  std::shared_ptr<RealtimeStatus> status(new RealtimeStatus(main, intake));
  // Holds the status weakly and the intake's reading end strongly; ends when the status goes, which
  // finishes the intake.
  auto reading = std::make_shared<Runtime::AsyncStream<State>>(std::move(stream));
  Runtime::spawn(main, [weak = std::weak_ptr<RealtimeStatus>(status), reading]() -> Runtime::Task<void> {
    for (;;) {
      auto next = co_await reading->next();
      if (!next) co_return;
      auto held = weak.lock();
      if (!held) co_return;
      held->apply(*next);
    }
  });
  return status;
}

RealtimeStatus::~RealtimeStatus() {
  intake_.finish();
}

void RealtimeStatus::apply(State state) {
  if (state == state_) return;
  state_ = state;
  since_ = Date{std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count()};
  for (auto& [id, follower] : followers_) follower.yield(state);
}

Runtime::AsyncStream<RealtimeStatus::State> RealtimeStatus::changes() {
  auto [stream, follower] = Runtime::AsyncStream<State>::make();
  auto id = ++nextFollower_;
  followers_.emplace(id, follower);
  // Removed on the main executor once its reader lets go.
  follower.onTermination([weak = weak_from_this(), main = main_, id] {
    boost::asio::post(main, [weak, id] {
      if (auto held = weak.lock()) held->followers_.erase(id);
    });
  });
  return std::move(stream);
}

}  // namespace Tandry
