#pragma once
// The host of a served session: events, approvals and application tools over the JSON-RPC pipe.
#include "protocol/Host.hpp"
#include "serve/Output.hpp"
#include "serve/Waiting.hpp"
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace ostrel::serve {

// A text set once, read freely afterwards; empty until set.
class IdSlot {
 public:
  void set(const std::string& id);
  std::string get() const;

 private:
  mutable std::mutex lock_;
  std::string id_;
  bool set_ = false;
};

class Wire final : public event::Host {
 public:
  Wire(std::shared_ptr<Output> output, std::shared_ptr<Waiting> waiting, std::shared_ptr<IdSlot> session)
      : output_(std::move(output)), waiting_(std::move(waiting)), session_(std::move(session)) {}

  void event(event::Event event) override;
  bool approve(const event::Approval& approval) override;
  event::ToolOutput tool(const std::string& name, const nlohmann::json& input) override;

  // Reads an application tool's answer; nothing when it does not read as an output.
  static std::optional<event::ToolOutput> readOutput(const nlohmann::json& result);

 private:
  std::optional<nlohmann::json> ask(const std::string& method, nlohmann::json params);
  std::shared_ptr<Output> output_;
  std::shared_ptr<Waiting> waiting_;
  std::shared_ptr<IdSlot> session_;
};

}  // namespace ostrel::serve
