/*
 * Collects events, approval requests and tool calls behind one mutex, so a test can look at them
 * while tools run on other threads. Tests set allow and answer to steer the replies.
 */
#pragma once
// A host that records what the tool box tells the application and answers as told.
#include "protocol/Host.hpp"

#include <functional>
#include <mutex>
#include <vector>

namespace ostrel::testing {

class FakeHost final : public event::Host {
 public:
  void event(event::Event e) override {
    std::lock_guard hold(lock);
    events.push_back(e.json());
  }
  bool approve(const event::Approval& approval) override {
    std::lock_guard hold(lock);
    approvals.push_back(approval);
    return allow;
  }
  event::ToolOutput tool(const std::string& name, const nlohmann::json& input) override {
    {
      std::lock_guard hold(lock);
      toolCalls.emplace_back(name, input);
    }
    // Runs after the lock is released, so an answer function may call eventsCopy() without
    // deadlocking on the mutex, which is not recursive.
    return answer ? answer(name, input) : event::ToolOutput::ok("app did " + name);
  }

  std::vector<nlohmann::json> eventsCopy() {
    std::lock_guard hold(lock);
    return events;
  }

  std::mutex lock;
  bool allow = true;
  std::function<event::ToolOutput(const std::string&, const nlohmann::json&)> answer;
  std::vector<nlohmann::json> events;
  std::vector<event::Approval> approvals;
  std::vector<std::pair<std::string, nlohmann::json>> toolCalls;
};

}  // namespace ostrel::testing
