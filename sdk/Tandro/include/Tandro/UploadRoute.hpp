#pragma once

#include "Tandro/CoreClient.hpp"

#include <functional>
#include <string>

namespace Tandro {

// How uploads of an environment's backend go through the core client.
struct UploadRoute {
  using Send = std::function<Tandry::Runtime::Task<std::expected<Tandry::TandryReply, Tandry::TandryError>>(
      const Tandry::TandryCall& call, const CoreClient::Progress& progress)>;

  std::string machine;
  // Throws Runtime::Cancelled, before sending anything, once the core client is gone.
  Send send;
};

}  // namespace Tandro
