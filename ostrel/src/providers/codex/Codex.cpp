#include "providers/codex/Codex.hpp"

namespace ostrel::providers::codex {

Codex::Codex(std::filesystem::path executable, util::Env env)
    : executable_(std::move(executable)), env_(std::move(env)) {}

const std::string& Codex::name() const {
  static const std::string name = "codex";
  return name;
}

ProviderStatus Codex::status() const { return ProviderStatus{name(), false, "Codex is not installed on this machine.", true}; }

std::vector<Model> Codex::models() const { return {}; }

std::expected<TurnOutput, Error> Codex::turn(const TurnInput&) const {
  return std::unexpected(Error::message("Codex is not installed on this machine."));
}

}  // namespace ostrel::providers::codex
