/*
 * Stands in for the parts of the SDK that reach the network, so tests can steer replies and look
 * at what was sent. The fake core resolves a machine name to an address and passes it to the
 * test's factory for a transport, while uploads take their own route through a replaceable
 * function. The scripted transport is one such product of a factory, giving the same outcome on
 * each call until the test changes it. Both keep the calls they receive in public vectors.
 */
#pragma once

#include "Tandro/CoreClient.hpp"

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Tandro::Testing {

// A core client for tests: a real registry, backends by machine name, transports made by a
// function, and every upload recorded.
class FakeCore : public CoreClient {
 public:
  using MakeTransport = std::function<std::shared_ptr<Tandry::TandryTransport>(const Tandry::URL&)>;

  FakeCore(std::map<std::string, std::string> backends, MakeTransport make)
      : backends_(std::move(backends)), make_(std::move(make)) {}

  // Counts each request for a module, including those the registry may answer without calling
  // make.
  Made module(const std::string& key, std::type_index type, const std::function<Made()>& make) override {
    ++moduleCalls;
    return registry_.module(key, type, make);
  }
  std::expected<std::shared_ptr<Tandry::TandryTransport>, Tandry::ConfigurationError> backendTransport(
      const std::string& machine) override {
    auto found = backends_.find(machine);
    if (found == backends_.end()) {
      // The message lists the known names in the map's sorted order. With backends a and b, asking
      // for x ends in: named x (it has a, b). With no backends the brackets are left out.
      std::string message = "this environment has no backend named " + machine;
      if (!backends_.empty()) {
        message += " (it has ";
        bool first = true;
        for (const auto& [name, address] : backends_) {
          message += (first ? "" : ", ") + name;
          first = false;
        }
        message += ")";
      }
      return std::unexpected(Tandry::ConfigurationError::missing(message));
    }
    // The address given to the constructor must parse, since the result is dereferenced unchecked.
    // The call then goes through the overload below, so named backends obey the same scheme rule.
    return backendTransport(*Tandry::URL::parse(found->second));
  }
  std::expected<std::shared_ptr<Tandry::TandryTransport>, Tandry::ConfigurationError> backendTransport(
      const Tandry::URL& address) override {
    // Plain http is accepted for the local machine alone, which is what lets a test backend run
    // without certificates.
    if (address.scheme != "https" && address.host != "127.0.0.1" && address.host != "localhost")
      return std::unexpected(Tandry::ConfigurationError::invalid("the backend address must use https"));
    return make_(address);
  }
  std::optional<std::string> storedUserId() override { return userId; }
  Tandry::Runtime::Task<std::expected<Tandry::TandryReply, Tandry::TandryError>> upload(
      const Tandry::TandryCall& call, const Progress& progress) override {
    // Recorded before anything else, so the call is kept even if the uploader fails.
    uploads.push_back(call);
    // When set, the uploader takes over completely, progress included.
    if (uploader) co_return co_await uploader(call, progress);
    // Reports the whole body as sent at once, with 0 for an unknown total. A call without a body
    // reports 0 sent, and an empty callback is skipped.
    if (progress) progress(static_cast<std::int64_t>(call.body() ? call.body()->data.size() : 0), 0);
    co_return Tandry::TandryReply{200, {}, R"({"ok":true})"};
  }
  std::shared_ptr<Tandry::TandryTransport> transport() override { return main; }

  std::optional<std::string> userId;
  std::function<Tandry::Runtime::Task<std::expected<Tandry::TandryReply, Tandry::TandryError>>(
      const Tandry::TandryCall&, const Progress&)>
      uploader;
  std::vector<Tandry::TandryCall> uploads;
  // Null until a test sets it, and transport() then returns that null.
  std::shared_ptr<Tandry::TandryTransport> main;
  int moduleCalls = 0;

 private:
  ModuleRegistry registry_;
  std::map<std::string, std::string> backends_;
  MakeTransport make_;
};

// A transport that answers every call with one reply or error, or throws what it is given.
class ScriptedTransport : public Tandry::TandryTransport {
 public:
  Tandry::Runtime::Task<std::expected<Tandry::TandryReply, Tandry::TandryError>> send(
      const Tandry::TandryCall& call) override {
    // Stored ahead of the throw, so a failing call can be inspected as well.
    calls.push_back(call);
    if (thrown) std::rethrow_exception(thrown);
    co_return answer;
  }
  // Succeeds with an empty JSON object unless a test assigns another reply or an error.
  std::expected<Tandry::TandryReply, Tandry::TandryError> answer = Tandry::TandryReply{200, {}, "{}"};
  // Takes precedence over the answer when set; null means no exception.
  std::exception_ptr thrown;
  std::vector<Tandry::TandryCall> calls;
};

}  // namespace Tandro::Testing
