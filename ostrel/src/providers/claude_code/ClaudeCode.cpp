#include "providers/claude_code/ClaudeCode.hpp"

#include "bridge/ToolServer.hpp"
#include "providers/Common.hpp"
#include "providers/Texts.hpp"
#include "process/Running.hpp"
#include "record/Handover.hpp"
#include "tools/mod/Toolbox.hpp"
#include "util/Json.hpp"
#include "util/Text.hpp"

namespace ostrel::providers::claude_code {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

constexpr std::array<std::uint32_t, 3> minimum{2, 1, 300};
// How Claude Code names a sign-in with a Claude subscription account.
constexpr const char* subscriptionSignIn = "claude.ai";
// How Claude Code begins to say that it holds no conversation of the id given to --resume.
constexpr const char* lostSentence = "No conversation found";

// What one run of the program told.
struct Stream {
  std::optional<record::Limit> limit;
  std::string current;
  std::string answer;
  std::optional<std::string> model;
  std::optional<std::string> session;
  std::optional<json> result;
  bool shown = false;
  bool fresh = false;
  bool refused = false;
  bool rateLimited = false;
};

struct Run {
  Stream stream;
  process::Finished finished;
  bool killed = false;
};

const json* pointer(const json& value, const char* path) {
  json::json_pointer p(path);
  if (!value.contains(p)) return nullptr;
  return &value.at(p);
}

void read(Stream& stream, const std::string& line, const event::Emit& emit) {
  json value;
  if (!util::parse(line, value) || !value.is_object()) return;
  auto type = textAt(value, "type");
  if (!type) return;
  if (*type == "system") {
    if (textAt(value, "subtype") == "init") {
      stream.model = textAt(value, "model");
      stream.session = textAt(value, "session_id");
    }
  } else if (*type == "result") {
    stream.result = value;
  } else if (*type == "assistant") {
    if (textAt(value, "error") == "rate_limit") stream.rateLimited = true;
  } else if (*type == "rate_limit_event") {
    auto info = value.find("rate_limit_info");
    if (info == value.end() || !info->is_object() || textAt(*info, "status") != "rejected") return;
    stream.refused = true;
    std::optional<std::uint64_t> resets;
    if (auto r = info->find("resetsAt"); r != info->end()) {
      if (r->is_number_unsigned())
        resets = r->get<std::uint64_t>();
      else if (r->is_number_integer() && r->get<std::int64_t>() >= 0)
        resets = static_cast<std::uint64_t>(r->get<std::int64_t>());
    }
    std::string kind;
    if (auto t = textAt(*info, "rateLimitType")) {
      if (*t == "five_hour")
        kind = "5-hour ";
      else if (t->starts_with("seven_day"))
        kind = "weekly ";
    }
    stream.limit = record::Limit{resets, "Your Claude plan is at its " + kind + "limit."};
  } else if (*type == "stream_event") {
    if (auto parent = value.find("parent_tool_use_id"); parent != value.end() && !parent->is_null()) return;
    const json* eventType = pointer(value, "/event/type");
    if (!eventType || !eventType->is_string()) return;
    if (*eventType == "message_start") {
      stream.current.clear();
      stream.fresh = true;
    } else if (*eventType == "content_block_delta") {
      const json* deltaType = pointer(value, "/event/delta/type");
      if (!deltaType || !deltaType->is_string()) return;
      if (*deltaType == "text_delta") {
        const json* text = pointer(value, "/event/delta/text");
        if (!text || !text->is_string() || text->get_ref<const std::string&>().empty()) return;
        const auto& delta = text->get_ref<const std::string&>();
        stream.current += delta;
        stream.answer = stream.current;
        emit(event::Event::text(stream.shown && stream.fresh ? "\n\n" + delta : delta));
        stream.shown = true;
        stream.fresh = false;
      } else if (*deltaType == "thinking_delta") {
        const json* thinking = pointer(value, "/event/delta/thinking");
        if (thinking && thinking->is_string() && !thinking->get_ref<const std::string&>().empty())
          emit(event::Event::thinking(thinking->get<std::string>()));
      }
    }
  }
}

// Whether the run answered a --resume with "this conversation is not here": Claude Code 2.1 prints a
// failed result whose startup_failure_reason is "resume_target_not_found" (its errors and standard
// error say "No conversation found with session ID: ..."); older versions printed no result at all.
bool lostConversation(const Run& run) {
  if (run.killed) return false;
  if (!run.stream.result) return run.finished.stderrText.find(lostSentence) != std::string::npos;
  const json& result = *run.stream.result;
  if (textAt(result, "startup_failure_reason") == "resume_target_not_found") return true;
  auto errors = result.find("errors");
  if (errors == result.end() || !errors->is_array()) return false;
  for (const auto& error : *errors)
    if (error.is_string() && error.get_ref<const std::string&>().starts_with(lostSentence)) return true;
  return false;
}

}  // namespace

ClaudeCode::ClaudeCode(fs::path executable, util::Env env) : executable_(std::move(executable)), env_(std::move(env)) {}

const std::string& ClaudeCode::name() const {
  static const std::string name = "claude-code";
  return name;
}

ProviderStatus ClaudeCode::status() const {
  auto notReady = [&](std::string detail) { return ProviderStatus{name(), false, std::move(detail), true}; };
  auto program = find("claude", env_);
  if (!program) return notReady(texts::claudeMissing);
  auto env = cliEnv(env_);
  auto printed = process::printedBy(*program, {"--version"}, env, std::chrono::seconds(15), false);
  auto found = version(printed ? printed->second : std::string());
  if (!found) return notReady(texts::claudeNoVersion);
  if (*found < minimum) {
    return notReady("Claude Code " + versionText(*found) +
                    " is too old: ostrel needs 2.1.300 or later (`claude update`).");
  }
  auto auth = process::printedBy(*program, {"auth", "status", "--json"}, env, std::chrono::seconds(15), false);
  json value;
  if (!auth || auth->second.empty() || !util::parse(auth->second, value)) return notReady(texts::claudeNoSignIn);
  if (value.is_object()) {
    auto logged = value.find("loggedIn");
    if (logged != value.end() && logged->is_boolean() && logged->get<bool>()) {
      bool plan = textAt(value, "authMethod") == subscriptionSignIn;
      return ProviderStatus{name(), true, plan ? texts::claudePlan : texts::claudeOwnSignIn, true};
    }
  }
  return notReady(texts::claudeNotSignedIn);
}

std::vector<Model> ClaudeCode::models() const {
  return {model("claude-code", "opus", "Claude Opus"), model("claude-code", "sonnet", "Claude Sonnet"),
          model("claude-code", "haiku", "Claude Haiku")};
}

std::expected<TurnOutput, Error> ClaudeCode::turn(const TurnInput& input) const {
  auto program = find("claude", env_);
  if (!program) return std::unexpected(Error::message(texts::claudeMissing));
  auto& toolbox = *input.toolbox;
  auto server = bridge::ToolServer::start(input.toolbox);
  if (!server) return std::unexpected(Error::io(server.error()));
  std::string system = workingNotes(toolbox.policy().folder, input.helper, true, input.instructions);

  json config{{"mcpServers", json{{"ostrel", json{{"args", json::array({"bridge", (*server)->socketPath().string()})},
                                                  {"command", executable_.string()}}}}}};
  util::Env env = cliEnv(env_);
  auto setVar = [&](const char* key, const char* value) {
    std::erase_if(env, [&](const auto& pair) { return pair.first == key; });
    env.emplace_back(key, value);
  };
  setVar("MCP_TOOL_TIMEOUT", "3600000");
  setVar("MCP_TIMEOUT", "30000");

  auto runOnce = [&](const std::string& id, bool resume, const std::string& prompt) -> std::expected<Run, Error> {
    process::Command command;
    command.program = *program;
    command.args = {"-p",
                    resume ? "--resume" : "--session-id",
                    id,
                    "--output-format",
                    "stream-json",
                    "--verbose",
                    "--include-partial-messages",
                    "--tools",
                    "",
                    "--strict-mcp-config",
                    "--mcp-config",
                    util::compact(config),
                    "--allowedTools",
                    "mcp__ostrel",
                    "--setting-sources",
                    "",
                    "--permission-mode",
                    "dontAsk",
                    "--append-system-prompt",
                    system};
    if (input.model) {
      command.args.push_back("--model");
      command.args.push_back(*input.model);
    }
    command.folder = toolbox.policy().folder;
    command.env = env;
    Run run;
    auto ran = runAgent(
        command, prompt, toolbox, [&](const std::string& line) { read(run.stream, line, input.emit); },
        texts::claudeCouldNotStart);
    if (!ran) return std::unexpected(ran.error());
    run.killed = ran->killed;
    run.finished = std::move(ran->finished);
    return run;
  };

  bool resume = input.native.has_value();
  std::string id = resume ? *input.native : util::uuid();
  auto run = runOnce(id, resume, opening(input.text, input.catchUp, input.continues));
  if (!run) return std::unexpected(run.error());
  if (resume && lostConversation(*run)) {
    auto catchUp = record::handover(input.turns ? *input.turns : std::vector<record::Turn>{}, true);
    id = util::uuid();
    run = runOnce(id, false, opening(input.text, catchUp, input.continues));
    if (!run) return std::unexpected(run.error());
  }

  const Stream& s = run->stream;
  const json* r = s.result ? &*s.result : nullptr;
  bool isError = true;
  if (r) {
    auto e = r->find("is_error");
    if (e != r->end() && e->is_boolean()) isError = e->get<bool>();
  }
  std::string resultText;
  if (r)
    if (auto t = textAt(*r, "result")) resultText = util::trim(*t);
  bool status429 = false;
  if (r)
    if (auto a = r->find("api_error_status"); a != r->end() && a->is_number_integer() && a->get<std::int64_t>() == 429)
      status429 = true;

  TurnOutput out;
  if (isError && (s.refused || status429 || s.rateLimited))
    out.limit = s.limit ? *s.limit : record::Limit{std::nullopt, texts::claudeAtLimit};
  out.failed = run->killed || isError || !run->finished.exited || run->finished.code != 0;
  out.stopped = run->killed || toolbox.stop()->load();
  std::string answer = util::trim(s.answer);
  if (!resultText.empty())
    out.text = resultText;
  else if (!answer.empty())
    out.text = answer;
  else if (run->killed)
    out.text.clear();
  else if (out.limit)
    out.text = out.limit->message;
  else if (out.failed) {
    std::string last = lastLine(run->finished.stderrText);
    out.text = texts::claudeStopped + (last.empty() ? std::string(texts::noAnswer) : last);
  }
  if (r && r->contains("usage")) {
    const json& usage = r->at("usage");
    record::Usage u;
    if (usage.is_object()) {
      u.input = count(usage, "input_tokens") + count(usage, "cache_read_input_tokens") +
                count(usage, "cache_creation_input_tokens");
      u.output = count(usage, "output_tokens");
      u.cached = count(usage, "cache_read_input_tokens");
    }
    out.usage = u;
  }
  if (s.session)
    out.native = s.session;
  else if (r)
    out.native = id;
  out.model = s.model;
  return out;
}

}  // namespace ostrel::providers::claude_code
