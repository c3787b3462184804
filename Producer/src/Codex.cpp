/*
 * Builds the command line for a Codex turn and translates the program's JSON output lines into
 * agent events. Settings travel as -c overrides written in TOML, which is why free text goes
 * through tomlString(). events() judges each line by itself and keeps nothing between calls;
 * unknown or malformed lines give no events.
 */
#include "Producer/Codex.hpp"

#include "JsonText.hpp"

namespace Producer::Codex {

namespace {

using Json = nlohmann::ordered_json;

// Each name becomes a --disable option in arguments().
constexpr const char* disabledFeatures[] = {
    "shell_tool",       "unified_exec", "apps",         "plugins",    "multi_agent",
    "image_generation", "browser_use",  "computer_use", "view_image", "hooks",
    "skill_search",     "tool_suggest", "goals",        "memories"};

}  // namespace

// Writes a TOML basic string, quotes included: a"b becomes "a\"b".
QString tomlString(const QString& text) {
  QString out = QStringLiteral("\"");
  // Walking code points keeps a surrogate pair together.
  for (char32_t c : text.toUcs4()) {
    switch (c) {
      case U'\t':
        out += QStringLiteral("\\t");
        break;
      case U'\n':
        out += QStringLiteral("\\n");
        break;
      case U'\r':
        out += QStringLiteral("\\r");
        break;
      case U'"':
        out += QStringLiteral("\\\"");
        break;
      case U'\\':
        out += QStringLiteral("\\\\");
        break;
      default:
        if (c < 32 || c == 127)
          out += QStringLiteral("\\u") + QStringLiteral("%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
        else
          out += QString::fromUcs4(&c, 1);
    }
  }
  return out + u'"';
}

QStringList arguments(const Turn& turn) {
  QStringList args{QStringLiteral("exec")};
  // `exec resume <id>` continues an earlier session; without an id a new one begins.
  if (turn.session) args << QStringLiteral("resume") << *turn.session;
  args << QStringLiteral("--json") << QStringLiteral("--skip-git-repo-check") << QStringLiteral("--ignore-user-config")
       << QStringLiteral("--ignore-rules");
  for (const char* feature : disabledFeatures) args << QStringLiteral("--disable") << QString::fromLatin1(feature);
  // Each value is parsed as TOML, hence the inner quotes. Of the bearer token only the variable's
  // name stands here; the token itself has to be in the child's environment under that name.
  const QStringList values{
      QStringLiteral("sandbox_mode=\"read-only\""),
      QStringLiteral("approval_policy=\"never\""),
      QStringLiteral("mcp_servers.studio.url=\"http://127.0.0.1:%1%2\"").arg(turn.port).arg(turn.path),
      QStringLiteral("mcp_servers.studio.bearer_token_env_var=\"%1\"").arg(QString::fromLatin1(tokenVariable)),
      QStringLiteral("mcp_servers.studio.default_tools_approval_mode=\"approve\""),
      QStringLiteral("model_reasoning_effort=\"medium\""),
      QStringLiteral("web_search=\"live\""),
      QStringLiteral("developer_instructions=") + tomlString(turn.instructions),
  };
  for (const QString& value : values) args << QStringLiteral("-c") << value;
  // The dash makes Codex read the prompt from standard input, so it does not appear among the
  // arguments.
  args << QStringLiteral("-");
  return args;
}

QList<AgentEvent> events(QByteArrayView line) {
  auto message = json::parse(std::string_view(line.data(), std::size_t(line.size())));
  if (!message || !message->is_object()) return {};
  auto type = json::text(*message, "type");
  if (!type) return {};
  static const Json empty = Json::object();
  auto itemField = message->find("item");
  // Lines without an item get the empty object, so `kind` has no value and matches none of the
  // comparisons below.
  const Json& item = itemField != message->end() && itemField->is_object() ? *itemField : empty;
  auto kind = json::text(item, "type");
  if (*type == u"thread.started") {
    if (auto id = json::text(*message, "thread_id")) return {AgentEvent::started(*id)};
    return {};
  }
  // Tools are reported when they start; their completion gives no event.
  if (*type == u"item.started") {
    auto tool = json::text(item, "tool");
    if (kind == u"mcp_tool_call" && tool) return {AgentEvent::tool(*tool)};
    if (kind == u"web_search") return {AgentEvent::tool(QString::fromLatin1(webSearch))};
    return {};
  }
  if (*type == u"item.completed") {
    auto text = json::text(item, "text");
    // A message arrives whole, not in parts, so its paragraph and its text are given together. An
    // empty message opens no paragraph.
    if (kind == u"agent_message" && text && !text->isEmpty())
      return {AgentEvent::paragraph(), AgentEvent::textPart(*text)};
    return {};
  }
  if (*type == u"turn.completed") return {AgentEvent::finished()};
  if (*type == u"turn.failed") {
    auto error = message->find("error");
    // A failure without a message is still reported, from an empty text.
    QString text = error != message->end() ? json::text(*error, "message").value_or(QString()) : QString();
    return {AgentEvent::finished(AgentFailure::reading(text))};
  }
  return {};
}

}  // namespace Producer::Codex
