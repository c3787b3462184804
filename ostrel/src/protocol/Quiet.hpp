#pragma once
// A host that drops every event and passes questions and tools to another host. The helper
// runner uses it as the sink of a helper's own turn events.
#include "protocol/Host.hpp"

namespace ostrel::event {

class Quiet final : public Host {
 public:
  explicit Quiet(SharedHost inner = nullptr) : inner_(std::move(inner)) {}
  void event(Event) override {}
  bool approve(const Approval& approval) override { return inner_ && inner_->approve(approval); }
  ToolOutput tool(const std::string& name, const nlohmann::json& input) override;

 private:
  SharedHost inner_;
};

}  // namespace ostrel::event
