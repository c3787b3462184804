#pragma once
// The provider "codex": the Codex program on the person's own plan.
#include "providers/Provider.hpp"
#include "util/Env.hpp"
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel::providers::codex {

class Codex final : public Provider {
 public:
  Codex(std::filesystem::path executable, util::Env env);
  const std::string& name() const override;
  ProviderStatus status() const override;
  std::vector<Model> models() const override;
  std::expected<TurnOutput, Error> turn(const TurnInput& input) const override;

 private:
  std::filesystem::path executable_;
  util::Env env_;
  mutable std::mutex modelsLock_;
  mutable std::optional<std::vector<Model>> models_;
};

// A text as a TOML basic string (a JSON string literal, every control character escaped).
std::string tomlStr(std::string_view text);

// The message inside an error text that is itself JSON ("/error/message"), else the text trimmed.
std::string reason(const std::string& message);

}  // namespace ostrel::providers::codex
