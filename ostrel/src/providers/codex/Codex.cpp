#include "providers/codex/Codex.hpp"

#include "bridge/ToolServer.hpp"
#include "protocol/Target.hpp"
#include "providers/Common.hpp"
#include "providers/Texts.hpp"
#include "process/Running.hpp"
#include "record/Handover.hpp"
#include "tools/mod/Toolbox.hpp"
#include "util/Json.hpp"
#include "util/Text.hpp"

#include <algorithm>
#include <limits>

namespace ostrel::providers::codex {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

struct Stream {
  std::optional<record::Usage> usage;
  std::optional<std::string> thread;
  std::optional<std::string> answer;
  std::optional<std::string> error;
  std::optional<std::string> reconnecting;  // the last "Reconnecting..." notice
  bool completed = false;
};

// While Codex retries its connection it prints "error" events such as "Reconnecting... 2/5 (stream
// disconnected before completion: ...)" or "Reconnecting... waiting for network (...)", and may
// still complete the turn: these are notices, not the turn's failure.
bool reconnectNotice(std::string_view message) {
  return message.starts_with("Reconnecting...") || message.starts_with("Reconnecting\xE2\x80\xA6");
}

struct Run {
  Stream stream;
  process::Finished finished;
  bool killed = false;
};

std::optional<std::string> textAtPointer(const json& value, const char* path) {
  json::json_pointer p(path);
  if (!value.contains(p)) return std::nullopt;
  const json& v = value.at(p);
  if (!v.is_string()) return std::nullopt;
  return v.get<std::string>();
}

bool uuidText(const std::string& text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < 36; ++i) {
    char c = text[i];
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (dash ? c != '-' : !hex) return false;
  }
  return true;
}

void read(Stream& stream, const std::string& line, const event::Emit& emit) {
  json value;
  if (!util::parse(line, value) || !value.is_object()) return;
  auto type = textAt(value, "type");
  if (!type) return;
  if (*type == "thread.started") {
    auto id = textAt(value, "thread_id");
    if (id && uuidText(*id))
      stream.thread = *id;
    else
      stream.thread.reset();
  } else if (*type == "turn.completed") {
    stream.completed = true;
    if (auto usage = value.find("usage"); usage != value.end()) {
      record::Usage u;
      if (usage->is_object()) {
        u.input = count(*usage, "input_tokens");
        u.output = count(*usage, "output_tokens");
        u.cached = count(*usage, "cached_input_tokens");
      }
      stream.usage = u;
    }
  } else if (*type == "error") {
    std::string message = util::trim(textAt(value, "message").value_or(""));
    if (reconnectNotice(message)) {
      emit(event::Event::notice(message));
      stream.reconnecting = message;
    } else if (!stream.error) {
      stream.error = reason(message);
    }
  } else if (*type == "turn.failed") {
    stream.error = reason(textAtPointer(value, "/error/message").value_or(""));
  } else if (*type == "item.completed") {
    auto item = value.find("item");
    if (item == value.end() || !item->is_object()) return;
    auto itemType = textAt(*item, "type");
    if (!itemType) return;
    if (*itemType == "agent_message") {
      std::string text = util::trim(textAt(*item, "text").value_or(""));
      if (text.empty()) return;
      emit(event::Event::text(stream.answer ? "\n\n" + text : text));
      stream.answer = text;
    } else if (*itemType == "reasoning") {
      std::string text = util::trim(textAt(*item, "text").value_or(""));
      if (!text.empty()) emit(event::Event::thinking(text + "\n"));
    } else if (*itemType == "error") {
      std::string text = util::trim(textAt(*item, "message").value_or(""));
      if (!text.empty()) emit(event::Event::notice(text));
    }
  }
}

bool limitMessage(const std::string& error) {
  std::string plain;
  for (std::size_t i = 0; i < error.size(); ++i) {
    if (error.compare(i, 3, "\xE2\x80\x99") == 0) {
      plain += '\'';
      i += 2;
    } else {
      plain += error[i];
    }
  }
  return plain.starts_with(texts::codexLimitStart);
}

const char* const disabled[] = {"shell_tool",
                                "unified_exec",
                                "apps",
                                "browser_use",
                                "browser_use_external",
                                "computer_use",
                                "hooks",
                                "image_generation",
                                "in_app_browser",
                                "memories",
                                "plugins",
                                "remote_plugin",
                                "shell_snapshot",
                                "skill_mcp_dependency_install",
                                "tool_suggest",
                                "worktrees"};

}  // namespace

std::string tomlStr(std::string_view text) {
  // A JSON string literal escapes quote, backslash and the C0 controls; TOML also wants DEL escaped.
  std::string literal;
  util::appendString(literal, text);
  std::string out;
  for (char c : literal) {
    if (c == '\x7f')
      out += "\\u007f";
    else
      out += c;
  }
  return out;
}

std::string reason(const std::string& message) {
  json value;
  if (util::parse(message, value))
    if (auto inner = textAtPointer(value, "/error/message")) return *inner;
  return util::trim(message);
}

Codex::Codex(fs::path executable, util::Env env) : executable_(std::move(executable)), env_(std::move(env)) {}

const std::string& Codex::name() const {
  static const std::string name = "codex";
  return name;
}

ProviderStatus Codex::status() const {
  auto notReady = [&](std::string detail) { return ProviderStatus{name(), false, std::move(detail), true}; };
  auto program = find("codex", env_);
  if (!program) return notReady(texts::codexMissing);
  auto env = claude_code::cliEnv(env_);
  auto printed = process::printedBy(*program, {"--version"}, env, std::chrono::seconds(15), false);
  auto found = version(printed ? printed->second : std::string());
  if (!found) return notReady(texts::codexNoVersion);
  auto v = *found;
  if (v[0] == 0 && v[1] < 163)
    return notReady("Codex " + versionText(v) + " is too old: ostrel needs 0.163.0 or later (`codex update`).");
  auto login = process::printedBy(*program, {"login", "status"}, env, std::chrono::seconds(15), true);
  if (!login) return notReady(texts::codexNoSignIn);
  if (!login->first) return notReady(texts::codexNotSignedIn);
  bool plan = login->second.find("ChatGPT") != std::string::npos;
  return ProviderStatus{name(), true, plan ? texts::codexPlan : texts::codexOwnSignIn, true};
}

std::vector<Model> Codex::models() const {
  {
    std::lock_guard hold(modelsLock_);
    if (models_) return *models_;
  }
  auto program = find("codex", env_);
  if (!program) return {};
  auto printed =
      process::printedBy(*program, {"debug", "models"}, claude_code::cliEnv(env_), std::chrono::seconds(30), false);
  json value;
  if (!printed || printed->second.empty() || !util::parse(printed->second, value) || !value.is_object()) return {};
  auto list = value.find("models");
  if (list == value.end() || !list->is_array()) return {};
  std::vector<std::pair<std::int64_t, Model>> found;
  for (const auto& entry : *list) {
    if (!entry.is_object() || textAt(entry, "visibility") != "list") continue;
    auto slug = textAt(entry, "slug");
    if (!slug || !Target::parse("codex/" + *slug)) continue;
    auto display = textAt(entry, "display_name");
    std::string label = display && !util::blank(*display) ? *display : *slug;
    std::int64_t priority = std::numeric_limits<std::int64_t>::max();
    if (auto p = entry.find("priority"); p != entry.end()) {
      if (p->is_number_unsigned())
        priority = static_cast<std::int64_t>(
            std::min<std::uint64_t>(p->get<std::uint64_t>(), std::numeric_limits<std::int64_t>::max()));
      else if (p->is_number_integer())
        priority = p->get<std::int64_t>();
    }
    found.emplace_back(priority, model("codex", *slug, label));
  }
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Model> out;
  for (auto& [priority, m] : found) out.push_back(std::move(m));
  if (!out.empty()) {
    std::lock_guard hold(modelsLock_);
    models_ = out;
  }
  return out;
}

std::expected<TurnOutput, Error> Codex::turn(const TurnInput& input) const {
  auto program = find("codex", env_);
  if (!program) return std::unexpected(Error::message(texts::codexMissing));
  std::optional<std::string> chosen = input.model;
  if (!chosen) {
    auto list = models();
    if (!list.empty()) chosen = list.front().model;
  }
  auto& toolbox = *input.toolbox;
  auto server = bridge::ToolServer::start(input.toolbox);
  if (!server) return std::unexpected(Error::io(server.error()));
  std::string system = workingNotes(toolbox.policy().folder, input.helper, true, input.instructions);
  std::string key = "mcp_servers.ostrel";
  std::string exe = util::lossyUtf8(executable_.string());
  std::string socket = util::lossyUtf8((*server)->socketPath().string());

  auto runOnce = [&](const std::optional<std::string>& resume, const std::string& prompt) -> std::expected<Run, Error> {
    process::Command command;
    command.program = *program;
    command.args = {"exec"};
    if (resume) command.args.push_back("resume");
    for (const char* flag : {"--json", "--skip-git-repo-check", "--ignore-user-config", "--ignore-rules"})
      command.args.push_back(flag);
    for (const char* feature : disabled) {
      command.args.push_back("--disable");
      command.args.push_back(feature);
    }
    for (const std::string& override :
         {std::string("approval_policy=\"never\""), std::string("sandbox_mode=\"read-only\""),
          std::string("agents.enabled=false"), std::string("skills.include_instructions=false"),
          std::string("skills.bundled.enabled=false"), std::string("project_doc_max_bytes=0"),
          std::string("model_reasoning_summary=\"detailed\""), "developer_instructions=" + tomlStr(system),
          key + ".command=" + tomlStr(exe), key + ".args=[\"bridge\", " + tomlStr(socket) + "]",
          key + ".default_tools_approval_mode=\"approve\"", key + ".required=true", key + ".tool_timeout_sec=3600"}) {
      command.args.push_back("-c");
      command.args.push_back(override);
    }
    if (chosen) {
      command.args.push_back("-m");
      command.args.push_back(*chosen);
    }
    if (resume) command.args.push_back(*resume);
    command.args.push_back("-");
    command.folder = toolbox.policy().folder;
    command.env = claude_code::cliEnv(env_);
    Run run;
    auto ran = runAgent(
        command, prompt, toolbox, [&](const std::string& line) { read(run.stream, line, input.emit); },
        texts::codexCouldNotStart);
    if (!ran) return std::unexpected(ran.error());
    run.killed = ran->killed;
    run.finished = std::move(ran->finished);
    return run;
  };

  auto run = runOnce(input.native, opening(input.text, input.catchUp, input.continues));
  if (!run) return std::unexpected(run.error());
  const auto& err = run->finished.stderrText;
  if (input.native && !run->stream.thread && !run->killed &&
      (err.find("no rollout found") != std::string::npos || err.find("thread/resume failed") != std::string::npos)) {
    auto catchUp = record::handover(input.turns ? *input.turns : std::vector<record::Turn>{}, true);
    run = runOnce(std::nullopt, opening(input.text, catchUp, input.continues));
    if (!run) return std::unexpected(run.error());
  }

  Stream& s = run->stream;
  // A turn that ended without completing while Codex was still reconnecting failed for that reason.
  if (!s.error && !s.completed && !run->killed && s.reconnecting) s.error = s.reconnecting;
  TurnOutput out;
  if (!run->killed && !s.error && s.completed)
    out.failed = !run->finished.exited || run->finished.code != 0;
  else
    out.failed = true;
  bool limit = s.error && limitMessage(*s.error);
  if (limit) out.limit = record::Limit{std::nullopt, *s.error};
  if (!s.error) {
    if (s.answer)
      out.text = *s.answer;
    else if (run->killed || !out.failed)
      out.text.clear();
    else {
      std::string last = lastLine(err);
      out.text = texts::codexStopped + (last.empty() ? std::string(texts::noAnswer) : last);
    }
  } else if (!s.answer) {
    out.text = limit ? *s.error : texts::codexStopped + *s.error;
  } else {
    out.text = limit ? *s.answer : *s.answer + "\n\n" + texts::codexStopped + *s.error;
  }
  out.usage = s.usage;
  if (s.thread)
    out.native = s.thread;
  else if (input.native && s.completed)
    out.native = input.native;
  out.model = chosen;
  out.stopped = run->killed || toolbox.stop()->load();
  return out;
}

}  // namespace ostrel::providers::codex
