#pragma once
// The engine object: the providers of this machine, the data folder, the environment that agents
// and commands inherit, and whether shell commands can be sandboxed. A cheap shared handle.
#include "engine/ApiOptions.hpp"
#include "protocol/Error.hpp"
#include "providers/Provider.hpp"
#include "tools/sandbox/Sandbox.hpp"
#include "util/Clock.hpp"
#include "util/Env.hpp"
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

struct EngineOptions {
  std::optional<std::filesystem::path> dataDir;
  std::optional<std::filesystem::path> executable;
  std::optional<util::Env> environment;
  std::map<std::string, ApiOptions> providers;
  // For tests: providers that stand in for the two agent programs, and the clock.
  std::optional<std::vector<providers::SharedProvider>> agents;
  std::shared_ptr<util::Clock> clock;
};

class Ostrel {
 public:
  static std::expected<Ostrel, Error> make(EngineOptions options);

  // Statuses of every provider, asked at the same time, in provider order.
  std::vector<providers::ProviderStatus> providers() const;
  // Models of every ready provider, in provider order.
  std::vector<providers::Model> models() const;
  // One provider's status, cached for 60 seconds.
  providers::ProviderStatus status(const providers::Provider& provider) const;
  // The provider of exactly this name.
  std::expected<providers::SharedProvider, Error> provider(std::string_view name) const;

  const std::vector<providers::SharedProvider>& list() const;
  const std::filesystem::path& dataDir() const;
  sandbox::Sandbox sandbox() const;
  bool sandboxed() const;
  std::shared_ptr<const util::Env> environment() const;
  util::Clock& clock() const;

 private:
  struct Inner;
  explicit Ostrel(std::shared_ptr<Inner> inner) : inner_(std::move(inner)) {}
  std::shared_ptr<Inner> inner_;
};

// The data folder when none is given: $XDG_DATA_HOME/ostrel, else ~/.local/share/ostrel, else a
// folder under the temporary folder.
std::filesystem::path defaultDataDir(const util::Env& env);

}  // namespace ostrel
