#include "providers/claude_code/ClaudeCode.hpp"

namespace ostrel::providers::claude_code {

ClaudeCode::ClaudeCode(std::filesystem::path executable, util::Env env)
    : executable_(std::move(executable)), env_(std::move(env)) {}

const std::string& ClaudeCode::name() const {
  static const std::string name = "claude-code";
  return name;
}

ProviderStatus ClaudeCode::status() const { return ProviderStatus{name(), false, "Claude Code is not installed on this machine.", true}; }

std::vector<Model> ClaudeCode::models() const {
  return {model("claude-code", "opus", "Claude Opus"), model("claude-code", "sonnet", "Claude Sonnet"),
          model("claude-code", "haiku", "Claude Haiku")};
}

std::expected<TurnOutput, Error> ClaudeCode::turn(const TurnInput&) const {
  return std::unexpected(Error::message("Claude Code is not installed on this machine."));
}

}  // namespace ostrel::providers::claude_code
