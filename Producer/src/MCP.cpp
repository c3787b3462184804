/*
 * Answers one JSON-RPC message with the encoded reply, or with none for a notification. `reply`
 * parses the body, picks a branch by method name and wraps that branch's result with the request's
 * id; protocol errors leave early through `failure`. Listing and running tools is left to the
 * callbacks in `tools`, either of which may be unset.
 */
#include "Producer/MCP.hpp"

#include "JsonText.hpp"
#include "Producer/Texts.hpp"

namespace Producer::MCP {

namespace {

using Json = nlohmann::ordered_json;

// Gives empty bytes when a string in the message is not valid UTF-8.
QByteArray bytesOf(const Json& message) {
  auto text = json::compact(message);
  return text ? QByteArray::fromStdString(*text) : QByteArray();
}

QByteArray failure(const Json& id, int code, const QString& message) {
  return bytesOf(Json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message.toStdString()}}}});
}

// A tool whose schema does not parse to an object is still listed, with a schema that names no
// properties.
Json schemaOf(const ProducerTool& tool) {
  auto schema = json::parse(tool.schema);
  if (schema && schema->is_object()) return *schema;
  return Json{{"type", "object"}, {"properties", Json::object()}};
}

}  // namespace

QCoro::Task<std::optional<QByteArray>> reply(QByteArray body, ProducerTools tools) {
  auto message = json::parse(body);
  // The id is null because none could be read. A JSON array, and so a batch, ends here too.
  if (!message || !message->is_object()) co_return failure(nullptr, -32700, texts::mcpParseError.toString());
  auto idField = message->find("id");
  // Without an id the message is a notification: it gets no reply, and its method is not looked
  // at.
  if (idField == message->end() || idField->is_null()) co_return std::nullopt;
  Json id = *idField;
  std::string method = message->contains("method") && (*message)["method"].is_string()
                           ? (*message)["method"].get<std::string>()
                           : std::string();
  Json params = message->contains("params") && (*message)["params"].is_object() ? (*message)["params"] : Json::object();

  Json result;
  if (method == "initialize") {
    // Echoes the version the client asked for and falls back to our own when it named none.
    Json version = params.contains("protocolVersion") && params["protocolVersion"].is_string()
                       ? params["protocolVersion"]
                       : Json(protocolVersion);
    result = Json{{"protocolVersion", version},
                  {"capabilities", {{"tools", Json::object()}}},
                  {"serverInfo", {{"name", "studio"}, {"version", "1"}}}};
  } else if (method == "ping") {
    result = Json::object();
  } else if (method == "tools/list") {
    QList<ProducerTool> list;
    if (tools.list) list = co_await tools.list();
    Json entries = Json::array();
    for (const ProducerTool& tool : list)
      entries.push_back(Json{{"name", tool.name.toStdString()},
                             {"description", tool.description.toStdString()},
                             {"inputSchema", schemaOf(tool)}});
    result = Json{{"tools", std::move(entries)}};
  } else if (method == "tools/call") {
    if (!params.contains("name") || !params["name"].is_string())
      co_return failure(id, -32602, texts::mcpToolNameMissing.toString());
    Json arguments = Json::object();
    // Missing or null arguments count as an empty object; other non-objects are an error.
    if (params.contains("arguments") && !params["arguments"].is_null()) {
      if (!params["arguments"].is_object()) co_return failure(id, -32602, texts::mcpArgumentsNotObject.toString());
      arguments = params["arguments"];
    }
    auto encoded = json::compact(arguments);
    QByteArray argumentBytes = encoded ? QByteArray::fromStdString(*encoded) : QByteArrayLiteral("{}");
    // This answer stands when no call handler is set.
    ProducerToolResult answer(texts::toolsUnavailable.toString(), true);
    if (tools.call) answer = co_await tools.call(json::qstring(params["name"].get<std::string>()), argumentBytes);
    Json content = Json::array({Json{{"type", "text"}, {"text", answer.text.toStdString()}}});
    if (answer.image)
      content.push_back(
          Json{{"type", "image"}, {"data", answer.image->toBase64().toStdString()}, {"mimeType", "image/jpeg"}});
    // A failed tool is still a successful reply with "isError" set, so its text reaches the model;
    // error replies are kept for requests that could not be carried out as sent.
    result = Json{{"content", std::move(content)}, {"isError", answer.failed}};
  } else {
    co_return failure(id, -32601, texts::mcpMethodNotFound.toString() + json::qstring(method));
  }
  co_return bytesOf(Json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

}  // namespace Producer::MCP
