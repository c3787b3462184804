/*
 * Builds the command line and the tool server configuration for a Claude Code turn, and translates
 * the program's JSON output lines into agent events. events() judges each line by itself and keeps
 * nothing between calls; a line that is not understood gives no events. The server name "studio"
 * ties the parts together: it stands in the configuration, in the allowed tools and in the prefix
 * cut from tool names.
 */
#include "Producer/ClaudeCode.hpp"

#include "JsonText.hpp"

namespace Producer::ClaudeCode {

namespace {

using Json = nlohmann::ordered_json;

const Json& objectAt(const Json& object, const char* key) {
  // Static, because a reference to it is returned. A missing key and a value of another type both
  // read as an empty object.
  static const Json empty = Json::object();
  auto it = object.find(key);
  return it != object.end() && it->is_object() ? *it : empty;
}

// The start of a text block opens a paragraph and its deltas fill it. A tool is reported at its
// start; the deltas with its arguments are not text_delta and give nothing.
QList<AgentEvent> streamed(const Json& event) {
  auto type = json::text(event, "type");
  if (type == u"content_block_start") {
    const Json& block = objectAt(event, "content_block");
    auto kind = json::text(block, "type");
    if (kind == u"text") return {AgentEvent::paragraph()};
    if (kind == u"tool_use") {
      if (auto name = json::text(block, "name")) {
        // "mcp__studio__lookup" is reported as "lookup", while "WebSearch" keeps its name.
        const QString prefix = QStringLiteral("mcp__studio__");
        return {AgentEvent::tool(name->startsWith(prefix) ? name->mid(prefix.size()) : *name)};
      }
    }
    return {};
  }
  if (type == u"content_block_delta") {
    const Json& delta = objectAt(event, "delta");
    auto text = json::text(delta, "text");
    if (json::text(delta, "type") == u"text_delta" && text && !text->isEmpty()) return {AgentEvent::textPart(*text)};
  }
  return {};
}

}  // namespace

QStringList arguments(const Turn& turn) {
  // Options and their values are separate entries, so each pair must stay together. --tools limits
  // the built-in tools to the two for the web; --allowedTools also lets the studio server's tools
  // run without a question, which nobody could answer under -p.
  return {turn.resume ? QStringLiteral("--resume") : QStringLiteral("--session-id"),
          turn.session,
          QStringLiteral("-p"),
          QStringLiteral("--output-format"),
          QStringLiteral("stream-json"),
          QStringLiteral("--include-partial-messages"),
          QStringLiteral("--verbose"),
          QStringLiteral("--setting-sources"),
          QStringLiteral("local"),
          QStringLiteral("--strict-mcp-config"),
          QStringLiteral("--mcp-config"),
          turn.tools,
          QStringLiteral("--tools"),
          QStringLiteral("WebSearch,WebFetch"),
          QStringLiteral("--allowedTools"),
          QStringLiteral("WebSearch,WebFetch,mcp__studio"),
          QStringLiteral("--effort"),
          QStringLiteral("medium"),
          QStringLiteral("--system-prompt"),
          turn.instructions};
}

QByteArray toolsFile(quint16 port, const QString& path, const QString& token) {
  // nlohmann::json writes its keys sorted and leaves slashes as they are.
  nlohmann::json file{{"mcpServers",
                       {{"studio",
                         {{"headers", {{"Authorization", "Bearer " + token.toStdString()}}},
                          {"type", "http"},
                          {"url", "http://127.0.0.1:" + std::to_string(port) + path.toStdString()}}}}}};
  try {
    return QByteArray::fromStdString(file.dump());
  } catch (const nlohmann::json::exception&) {
    // dump() throws on a string that is not valid UTF-8; the caller then gets empty bytes.
    return {};
  }
}

QList<AgentEvent> events(QByteArrayView line) {
  auto message = json::parse(std::string_view(line.data(), std::size_t(line.size())));
  if (!message || !message->is_object()) return {};
  auto type = json::text(*message, "type");
  if (!type) return {};
  // Set on messages from a sub-agent, which stay out of the turn's own text. A null value marks
  // the main conversation.
  if (auto parent = message->find("parent_tool_use_id"); parent != message->end() && !parent->is_null()) return {};
  if (*type == u"system") {
    auto session = json::text(*message, "session_id");
    if (json::text(*message, "subtype") == u"init" && session) return {AgentEvent::started(*session)};
    return {};
  }
  if (*type == u"stream_event") return streamed(objectAt(*message, "event"));
  if (*type == u"result") {
    auto error = message->find("is_error");
    // A missing or non-boolean is_error counts as success.
    if (error != message->end() && error->is_boolean() && error->get<bool>()) {
      // Without a result text the subtype is read instead, for example "error_max_turns".
      QString text = json::text(*message, "result").value_or(json::text(*message, "subtype").value_or(QString()));
      return {AgentEvent::finished(AgentFailure::reading(text))};
    }
    return {AgentEvent::finished()};
  }
  // Whole assistant messages end here too: their text has already come in parts through
  // stream_event.
  return {};
}

}  // namespace Producer::ClaudeCode
