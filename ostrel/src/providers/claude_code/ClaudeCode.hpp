#pragma once
// The provider "claude-code": the Claude Code program on the person's own plan.
#include "providers/Provider.hpp"
#include "util/Env.hpp"
#include <array>
#include <filesystem>

namespace ostrel::providers::claude_code {

class ClaudeCode final : public Provider {
 public:
  ClaudeCode(std::filesystem::path executable, util::Env env);
  const std::string& name() const override;
  ProviderStatus status() const override;
  std::vector<Model> models() const override;
  std::expected<TurnOutput, Error> turn(const TurnInput& input) const override;

 private:
  std::filesystem::path executable_;
  util::Env env_;
};

}  // namespace ostrel::providers::claude_code
