#pragma once
// A provider for an OpenAI-compatible chat-completions service.
#include "providers/Provider.hpp"
#include "util/Clock.hpp"
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ostrel::providers::api {

// One tool call the model asked for, built up from the stream.
struct Call {
  std::string id;
  std::string name;
  std::string arguments;
  bool operator==(const Call&) const = default;
};

// The outcome of one chat request.
struct Asked {
  enum class Kind { answer, failed, limit, stopped };
  Kind kind = Kind::answer;
  std::optional<record::Usage> usage;
  std::string text;
  std::vector<Call> calls;
  std::string error;                   // failed
  std::optional<record::Limit> limit;  // limit
};

class Api final : public Provider {
 public:
  // Cannot fail: the engine checks names and urls before.
  static SharedProvider make(const std::string& name, const std::string& url, std::optional<std::string> key,
                             std::optional<std::uint64_t> context,
                             std::shared_ptr<util::Clock> clock = util::systemClock());
  Api(std::string name, std::string url, std::optional<std::string> key, std::uint64_t context,
      std::shared_ptr<util::Clock> clock);

  const std::string& name() const override { return name_; }
  ProviderStatus status() const override;
  std::vector<Model> models() const override;
  std::expected<TurnOutput, Error> turn(const TurnInput& input) const override;

  // One streamed chat request with its retries.
  Asked ask(const nlohmann::json& body, const std::atomic<bool>& stop, const event::Emit& emit, bool earlierText) const;

  const std::string& url() const { return url_; }
  const std::optional<std::string>& key() const { return key_; }
  std::uint64_t context() const { return context_; }

 private:
  std::string name_;
  std::string url_;
  std::optional<std::string> key_;
  std::uint64_t context_;
  std::shared_ptr<util::Clock> clock_;
};

// Estimated tokens of a message list: the bytes of each message's compact text, over 4.
std::uint64_t size(const std::vector<nlohmann::json>& messages);

}  // namespace ostrel::providers::api
