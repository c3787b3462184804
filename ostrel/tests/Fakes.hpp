/*
 * Lets a test run the engine core without agents or an application. RecordingHost stores what it
 * is told and gives fixed answers, while FakeProvider notes each turn's input and then hands it to
 * a function the test supplies. Both guard their records with a lock, so turns may run on other
 * threads.
 */
#pragma once
// Stand-ins for providers and the application, for tests of the engine core.
#include "protocol/Host.hpp"
#include "providers/Provider.hpp"

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace ostrel::testing {

// Keeps every event; refuses every approval; answers every tool with a fixed text.
class RecordingHost final : public event::Host {
 public:
  void event(event::Event e) override {
    std::lock_guard hold(lock);
    events.push_back(e.json());
  }
  bool approve(const event::Approval&) override { return false; }
  event::ToolOutput tool(const std::string& name, const nlohmann::json&) override {
    return event::ToolOutput::ok("app ran " + name);
  }
  std::vector<std::string> types() {
    // The lock is not recursive, so a test that holds it to read `events` must not call this.
    std::lock_guard hold(lock);
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(e.at("type").get<std::string>());
    return out;
  }
  std::mutex lock;
  std::vector<nlohmann::json> events;
};

// A provider whose answers a test writes.
class FakeProvider final : public providers::Provider {
 public:
  using Turn = std::function<std::expected<providers::TurnOutput, Error>(const providers::TurnInput&)>;
  FakeProvider(std::string name, bool ready, bool subscription, Turn turn)
      : name_(std::move(name)), ready_(ready), subscription_(subscription), turn_(std::move(turn)) {}
  const std::string& name() const override { return name_; }
  providers::ProviderStatus status() const override {
    // Counted so that a test can tell how often the engine asked.
    ++statusCalls;
    return {name_, ready_, ready_ ? std::optional<std::string>() : name_ + " is signed out.", subscription_};
  }
  std::vector<providers::Model> models() const override { return {providers::model(name_, "m1", "M1")}; }
  std::expected<providers::TurnOutput, Error> turn(const providers::TurnInput& input) const override {
    {
      // The inner block releases the lock before turn_ runs, so a turn function that blocks, or
      // reads `inputs` under the lock, does not cause a deadlock.
      std::lock_guard hold(lock);
      inputs.push_back(Seen{input.catchUp, input.text, input.model, input.native, input.continues, input.helper});
    }
    return turn_(input);
  }
  // Owns copies of the input's fields, so they can be checked after the turn has ended.
  struct Seen {
    std::optional<std::string> catchUp;
    std::string text;
    std::optional<std::string> model;
    std::optional<std::string> native;
    bool continues;
    bool helper;
  };
  // The provider's methods are const, so whatever they record has to be mutable.
  mutable std::mutex lock;
  mutable std::vector<Seen> inputs;
  mutable std::atomic<int> statusCalls{0};

 private:
  std::string name_;
  bool ready_;
  bool subscription_;
  Turn turn_;
};

}  // namespace ostrel::testing
