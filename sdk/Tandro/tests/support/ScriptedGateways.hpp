#pragma once

#include "Tandro/Gateway/GatewayTransport.hpp"

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace Tandro::Testing {

// A gateway transport driven by the test: it counts joins per topic, keeps registrations, gives
// the scripted outcomes of joins and sends, and lets the test deliver events and close topics.
// Every call is logged ("join producer:c after=0", "subscribe t chat", "unsubscribe", ...). Safe to
// use from any thread (clean-up tasks run on the SDK's executor).
class ScriptedGateways final : public GatewayTransport {
 public:
  struct Registration {
    std::string topic;
    std::string event;  // empty for a close watcher
    EventHandler handler;
    ClosedHandler closed;
  };

  Task<std::expected<void, TDGatewayError>> gatewayJoin(std::string topic, std::optional<std::uint64_t> after) override {
    std::optional<TDGatewayError> failure;
    bool closeDuring = false;
    {
      std::lock_guard guard(mutex_);
      log_.push_back("join " + topic + (after ? " after=" + std::to_string(*after) : ""));
      if (!joinFailures.empty()) {
        failure = joinFailures.front();
        joinFailures.pop_front();
      }
      closeDuring = std::exchange(closeDuringJoin, false);
      if (!failure) ++joins_[topic];
    }
    if (closeDuring) close(topic);
    if (failure) co_return std::unexpected(*failure);
    if (onJoined) onJoined(topic);
    co_return std::expected<void, TDGatewayError>();
  }
  Task<void> gatewayLeave(std::string topic) override {
    std::lock_guard guard(mutex_);
    log_.push_back("leave " + topic);
    if (--joins_[topic] <= 0) joins_.erase(topic);
    co_return;
  }
  Task<Token> gatewaySubscribe(std::string topic, std::string event, EventHandler handler) override {
    std::lock_guard guard(mutex_);
    log_.push_back("subscribe " + topic + " " + event);
    auto token = Token::random();
    live_[token] = Registration{topic, event, std::move(handler), {}};
    co_return token;
  }
  Task<Token> gatewayOnClosed(std::string topic, ClosedHandler handler) override {
    std::lock_guard guard(mutex_);
    log_.push_back("closed " + topic);
    auto token = Token::random();
    live_[token] = Registration{topic, "", {}, std::move(handler)};
    co_return token;
  }
  Task<void> gatewayUnsubscribe(Token token) override {
    std::lock_guard guard(mutex_);
    log_.push_back("unsubscribe");
    live_.erase(token);
    co_return;
  }
  Task<std::expected<std::string, TDGatewayError>> gatewaySend(std::string topic, std::string event,
                                                               std::string payload) override {
    std::lock_guard guard(mutex_);
    log_.push_back("send " + topic + " " + event + " " + payload);
    if (sendFailure) co_return std::unexpected(*sendFailure);
    co_return reply;
  }
  Task<std::optional<std::uint64_t>> gatewaySeq(std::string topic) override {
    std::lock_guard guard(mutex_);
    auto found = seqs.find(topic);
    co_return found == seqs.end() ? std::nullopt : std::optional<std::uint64_t>(found->second);
  }

  // The server's side: an event to every subscription of that name, the topic's channel closed.
  void deliver(const std::string& topic, const std::string& event, const std::string& payload) {
    std::vector<EventHandler> handlers;
    {
      std::lock_guard guard(mutex_);
      for (auto& [token, r] : live_)
        if (r.topic == topic && r.event == event && r.handler) handlers.push_back(r.handler);
    }
    for (auto& handler : handlers) handler(payload);
  }
  void close(const std::string& topic) {
    std::vector<ClosedHandler> handlers;
    {
      std::lock_guard guard(mutex_);
      for (auto& [token, r] : live_)
        if (r.topic == topic && r.closed) handlers.push_back(r.closed);
    }
    for (auto& handler : handlers) handler();
  }

  int joins(const std::string& topic) {
    std::lock_guard guard(mutex_);
    auto found = joins_.find(topic);
    return found == joins_.end() ? 0 : found->second;
  }
  // Live registrations of the topic: event subscriptions of that name, or close watchers ("").
  std::size_t registrations(const std::string& topic, const std::string& event) {
    std::lock_guard guard(mutex_);
    std::size_t n = 0;
    for (auto& [token, r] : live_) n += r.topic == topic && r.event == event;
    return n;
  }
  std::size_t live() {
    std::lock_guard guard(mutex_);
    return live_.size();
  }
  std::vector<std::string> log() {
    std::lock_guard guard(mutex_);
    return log_;
  }
  void clearLog() {
    std::lock_guard guard(mutex_);
    log_.clear();
  }

  // The script; set before the calls it shapes.
  std::deque<TDGatewayError> joinFailures;
  bool closeDuringJoin = false;
  std::optional<TDGatewayError> sendFailure;
  std::string reply = "null";
  std::map<std::string, std::uint64_t> seqs;
  // Runs after each join that succeeded, before it returns (a replay of the topic's log).
  std::function<void(const std::string& topic)> onJoined;

 private:
  std::mutex mutex_;
  std::map<std::string, int> joins_;
  std::map<Token, Registration> live_;
  std::vector<std::string> log_;
};

}  // namespace Tandro::Testing
