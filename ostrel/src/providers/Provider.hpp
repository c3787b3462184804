#pragma once
// A model provider, shared between the engine, its sessions and threads. Every operation may be
// called from several threads at once.
#include "protocol/Error.hpp"
#include "providers/Model.hpp"
#include "providers/ProviderStatus.hpp"
#include "providers/TurnInput.hpp"
#include "providers/TurnOutput.hpp"
#include <expected>
#include <memory>
#include <string>
#include <vector>

namespace ostrel::providers {

class Provider {
 public:
  virtual ~Provider() = default;
  virtual const std::string& name() const = 0;
  // Never fails: a problem is a status that is not ready, with a detail.
  virtual ProviderStatus status() const = 0;
  virtual std::vector<Model> models() const = 0;
  // Blocks until the agent answered, failed, met a limit or was stopped. An Error only when the
  // turn could not run at all.
  virtual std::expected<TurnOutput, Error> turn(const TurnInput& input) const = 0;
};

using SharedProvider = std::shared_ptr<Provider>;

}  // namespace ostrel::providers
