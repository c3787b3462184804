#pragma once
// One turn's tools: the engine's own (read, list, search, edit, write, shell, helper) and the
// application's. Runs each call (announcement, stop check, approval, execution, record) and
// may be called from several threads at once.
#include "protocol/HelperRun.hpp"
#include "protocol/StopFlag.hpp"
#include "protocol/Host.hpp"
#include "protocol/ToolOutput.hpp"
#include "record/ToolUse.hpp"
#include "tools/ToolSpec.hpp"
#include "process/Caught.hpp"
#include "tools/sandbox/Policy.hpp"
#include "tools/sandbox/Sandbox.hpp"
#include "util/Clock.hpp"
#include "util/Env.hpp"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::tools {

using SharedEnv = std::shared_ptr<const util::Env>;
using SharedSpecs = std::shared_ptr<const std::vector<ToolSpec>>;
using SharedCounter = std::shared_ptr<std::atomic<std::uint64_t>>;

class Toolbox {
 public:
  Toolbox(sandbox::Policy policy, sandbox::Sandbox sandbox, event::SharedHost host, StopFlag stop, SharedEnv env,
          SharedSpecs appTools, SharedCounter calls, SharedHelperRunner helperRunner, bool confirm,
          std::optional<std::string> helper, std::shared_ptr<util::Clock> clock = util::systemClock());

  // The tools offered to the agent: the engine's, then the application's.
  std::vector<ToolSpec> specs() const;
  // One whole call.
  event::ToolOutput call(const std::string& name, const nlohmann::json& input);
  // Announces a call and gives its id.
  std::string begin(const std::string& name, const nlohmann::json& input);
  // Executes a call without announcing, asking or recording; the helper tool fills helper.
  event::ToolOutput run(const std::string& name, const nlohmann::json& input, std::optional<record::HelperUse>& helper);
  // Reports a call's outcome and keeps its record.
  void end(const std::string& id, record::ToolUse use, const event::ToolOutput& output);
  // The agent program whose output is being read now (none when it has ended).
  void hearAfter(process::SharedCaught program);

  // The toolbox of a helper run: the same link, stop flag, environment, application tools, call
  // counter, policy, sandbox and confirm; the label; no helper runner.
  std::shared_ptr<Toolbox> derive(std::string label) const;

  // A copy of the records of the finished calls.
  std::vector<record::ToolUse> used() const;

  const sandbox::Policy& policy() const { return policy_; }
  sandbox::Sandbox sandbox() const { return sandbox_; }
  const event::SharedHost& host() const { return host_; }
  const StopFlag& stop() const { return stop_; }
  const SharedEnv& env() const { return env_; }
  const SharedSpecs& appTools() const { return appTools_; }
  const SharedCounter& calls() const { return calls_; }
  const std::optional<std::string>& helper() const { return helper_; }
  bool confirm() const { return confirm_; }

 private:
  void waitForOutput();

  sandbox::Policy policy_;
  std::optional<std::string> helper_;
  sandbox::Sandbox sandbox_;
  event::SharedHost host_;
  StopFlag stop_;
  SharedEnv env_;
  SharedSpecs appTools_;
  SharedCounter calls_;
  SharedHelperRunner helperRunner_;
  mutable std::mutex usedLock_;
  std::vector<record::ToolUse> used_;
  mutable std::mutex hearingLock_;
  process::SharedCaught hearing_;
  bool confirm_;
  std::shared_ptr<util::Clock> clock_;
};

// The engine's tool descriptions for a toolbox with this sandbox and network switch.
std::vector<ToolSpec> engineSpecs(sandbox::Sandbox sandbox, bool network, bool withHelper);

}  // namespace ostrel::tools
