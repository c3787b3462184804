#pragma once

#include "Tandry/Call/TandryTransport.hpp"

namespace Tandry {

// Refuses every call with "session_kept_by_app"; nothing is sent.
class KeptSessionRefusal final : public TandryTransport {
 public:
  Runtime::Task<std::expected<TandryReply, TandryError>> send(const TandryCall& call) override;
};

}  // namespace Tandry
