#pragma once

#include "Tandry/Call/TandryTransport.hpp"

#include <memory>

namespace Tandry {

// Forwards calls made with the user's token, except the seven that would end, step up or convert
// a session; refuses the rest with "session_kept_by_app".
class KeptSessionGuard final : public TandryTransport {
 public:
  explicit KeptSessionGuard(std::shared_ptr<TandryTransport> base);
  Runtime::Task<std::expected<TandryReply, TandryError>> send(const TandryCall& call) override;

  std::shared_ptr<TandryTransport> base;
};

}  // namespace Tandry
