/*
 * Carries a tool call from announcement to record: call() runs begin(), the stop check and any
 * approval, then run() and end(). The stop flag and call counter are shared with toolboxes made by
 * derive(), while the records and the program being heard belong to each toolbox and have a mutex
 * each. Neither mutex is held while the host is called or a tool runs, so calls on several threads
 * do not block one another there.
 */
#include "tools/mod/Toolbox.hpp"

#include "tools/Texts.hpp"
#include "tools/files/FileTools.hpp"
#include "tools/shell/ShellTool.hpp"
#include "util/Json.hpp"
#include "util/Text.hpp"

#include <poll.h>

namespace ostrel::tools {

using event::ToolOutput;

namespace {
// Bounds only the input kept in the record; the event and the approval carry it whole.
constexpr std::size_t recordedInput = 240;
// These stand in for a null env_ or appTools_, so run() can bind a reference either way without
// copying.
const util::Env noEnv;
const std::vector<ToolSpec> noTools;
}  // namespace

// A null stop flag, counter or clock is replaced here because later code dereferences them
// unchecked. host, env, appTools and helperRunner may stay null and are tested where they are
// used.
Toolbox::Toolbox(sandbox::Policy policy, sandbox::Sandbox sandbox, event::SharedHost host, StopFlag stop, SharedEnv env,
                 SharedSpecs appTools, SharedCounter calls, SharedHelperRunner helperRunner, bool confirm,
                 std::optional<std::string> helper, std::shared_ptr<util::Clock> clock)
    : policy_(std::move(policy)),
      helper_(std::move(helper)),
      sandbox_(sandbox),
      host_(std::move(host)),
      stop_(stop ? std::move(stop) : makeStopFlag()),
      env_(std::move(env)),
      appTools_(std::move(appTools)),
      calls_(calls ? std::move(calls) : std::make_shared<std::atomic<std::uint64_t>>(0)),
      helperRunner_(std::move(helperRunner)),
      confirm_(confirm),
      clock_(clock ? std::move(clock) : util::systemClock()) {}

std::vector<ToolSpec> Toolbox::specs() const {
  auto out = engineSpecs(sandbox_, policy_.network, helperRunner_ != nullptr);
  if (appTools_) out.insert(out.end(), appTools_->begin(), appTools_->end());
  return out;
}

ToolOutput Toolbox::call(const std::string& name, const nlohmann::json& input) {
  std::string id = begin(name, input);
  std::optional<record::HelperUse> helper;
  ToolOutput output;
  // A stopped call still goes through end(), so the host sees an outcome for each call announced
  // here.
  if (stop_->load()) {
    output = ToolOutput::failure(std::string(text::stopped));
  } else {
    // A set reason means the host must be asked. edit and write ask only under confirm_, shell
    // also when there is no sandbox; other tools, the application's included, run without a
    // question.
    std::optional<std::string> why;
    if (name == "edit" || name == "write") {
      if (confirm_) why = std::string(text::askConfirm);
    } else if (name == "shell") {
      if (confirm_)
        why = std::string(text::askConfirm);
      else if (sandbox_ == sandbox::Sandbox::none)
        why = std::string(text::askNoSandbox);
    }
    bool allowed = true;
    // With no host there is nobody to ask, and the call counts as refused.
    if (why) allowed = host_ && host_->approve(event::Approval{id, name, input, *why});
    if (!allowed)
      output = ToolOutput{std::string(text::refused), true, true};
    else
      output = run(name, input, helper);
  }
  record::ToolUse use{name, util::clamp(util::compact(input), recordedInput), output.failed, output.denied,
                      std::move(helper)};
  end(id, std::move(use), output);
  return output;
}

// Holds a new call back until the program's output so far has been taken in: nothing waits in its
// pipe and busy is false. It gives up after one second, so a program that keeps printing cannot
// stall the call for good.
void Toolbox::waitForOutput() {
  process::SharedCaught program;
  {
    // Only the pointer is copied under the lock; waiting with it held would block hearAfter().
    std::lock_guard hold(hearingLock_);
    program = hearing_;
  }
  if (!program) return;
  auto deadline = clock_->now() + std::chrono::seconds(1);
  while (program->open.load()) {
    if (clock_->now() >= deadline) return;
    pollfd p{program->stdoutFd, POLLIN, 0};
    // A zero timeout makes this a peek; the pause between rounds is the clock's sleep below.
    int ready = program->stdoutFd >= 0 ? ::poll(&p, 1, 0) : 0;
    bool pending = ready > 0 && (p.revents & POLLIN) && !(p.revents & POLLHUP);
    if (!pending && !program->busy.load()) return;
    clock_->sleep(std::chrono::milliseconds(1));
  }
}

std::string Toolbox::begin(const std::string& name, const nlohmann::json& input) {
  waitForOutput();
  // fetch_add returns the old value, so the first id is "call-1". The shared atomic counter keeps
  // ids distinct across this toolbox and its helpers.
  std::uint64_t n = calls_->fetch_add(1) + 1;
  std::string id = "call-" + std::to_string(n);
  if (host_) host_->event(event::Event::tool(id, name, input, helper_));
  return id;
}

void Toolbox::end(const std::string& id, record::ToolUse use, const ToolOutput& output) {
  if (host_) host_->event(event::Event::toolDone(id, output.text, output.failed, output.denied, helper_));
  // Taken after the host has been told, so records stand in the order calls finished, not the
  // order they began.
  std::lock_guard hold(usedLock_);
  used_.push_back(std::move(use));
}

ToolOutput Toolbox::run(const std::string& name, const nlohmann::json& input,
                        std::optional<record::HelperUse>& helper) {
  const auto& folder = policy_.folder;
  const auto& hidden = policy_.hidden;
  // Engine names are matched before the application's, so an application tool with one of these
  // names is not reached.
  if (name == "read") return files::read(folder, input, hidden);
  if (name == "list") return files::list(folder, input, hidden);
  if (name == "search") return files::search(folder, input, hidden);
  if (name == "edit") return files::edit(folder, input, hidden);
  if (name == "write") return files::write(folder, input, hidden);
  if (name == "shell") return shell::run(policy_, sandbox_, env_ ? *env_ : noEnv, stop_, input);
  if (name == "helper") {
    // Toolboxes from derive() have no runner, which is what stops a helper from starting another
    // helper.
    if (!helperRunner_ || !*helperRunner_) return ToolOutput::failure(std::string(text::helperInHelper));
    std::optional<std::string> task;
    // The first key that holds a string wins: {"task": 3, "prompt": "x"} gives "x".
    if (input.is_object())
      for (const char* key : {"task", "prompt", "description"})
        if (auto it = input.find(key); it != input.end() && it->is_string()) {
          task = it->get<std::string>();
          break;
        }
    if (!task) return ToolOutput::failure(std::string(text::helperNeedsTask));
    HelperRun run = (*helperRunner_)(*task, *this);
    helper = record::HelperUse{run.model, run.output.text};
    return run.output;
  }
  for (const auto& spec : appTools_ ? *appTools_ : noTools)
    if (spec.name == name) {
      // Application tools are executed by the host; without one the call ends as an unknown tool.
      if (!host_) break;
      return host_->tool(name, input);
    }
  return ToolOutput::failure(text::fill(text::noSuchTool, {name}));
}

void Toolbox::hearAfter(process::SharedCaught program) {
  // Declared before the lock so that it is destroyed after it: if this was the last reference, the
  // old program is freed with the mutex already released.
  process::SharedCaught previous;
  std::lock_guard hold(hearingLock_);
  previous = std::exchange(hearing_, std::move(program));
}

std::shared_ptr<Toolbox> Toolbox::derive(std::string label) const {
  // The new toolbox starts with no records, so a helper's calls do not show up in this one's
  // used().
  return std::make_shared<Toolbox>(policy_, sandbox_, host_, stop_, env_, appTools_, calls_, nullptr, confirm_,
                                   std::move(label), clock_);
}

std::vector<record::ToolUse> Toolbox::used() const {
  std::lock_guard hold(usedLock_);
  return used_;
}

}  // namespace ostrel::tools
