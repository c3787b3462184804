#include "Tandro/Chat/ChatRoutes.hpp"

#include "PartsRules.hpp"
#include "Tandro/Texts.hpp"

#include <Tandry/Call/TandryCall.hpp>
#include <Tandry/Client/TandryClient.hpp>

#include <cmath>

namespace Tandro {

using Tandry::JSONValue;
using Tandry::TandryCall;
using Tandry::TandryError;

namespace {

const std::string attachmentOp = "GetChatMessageAttachment";
const std::string partsOp = "ListChatParts";
const std::string toolCallOp = "GetChatToolCall";
const std::string workspaceOp = "GetChatWorkspaceFile";

TandryError refused(const std::string& op, int status, const char* code, std::string message) {
  return TandryError{op, status, code, std::move(message), {}, {}, {}};
}

// The call of one route: GET, the user's token with the key or a secret key, 200 alone declared.
TandryCall chatCall(const std::string& op, std::string path, Tandry::TandryAnswerKind kind) {
  return TandryCall(op, "GET", std::move(path), {{"ApiKeyAuth", "userJWT"}, {"SecretKeyAuth"}}, {{200, kind}}, false);
}

// Sends the call and gives the reply of status 200.
ChatRoutes::Answer<Tandry::TandryReply> send(const ChatRoutes::Transport& transport, const TandryCall& call) {
  auto reply = co_await transport->send(call);
  if (!reply) co_return std::unexpected(std::move(reply.error()));
  if (reply->status != 200) co_return std::unexpected(TandryError::undeclared(call.op(), reply->status));
  co_return std::move(*reply);
}

const JSONValue* member(const JSONValue::Object& object, const std::string& key) {
  auto found = object.find(key);
  return found == object.end() ? nullptr : &found->second;
}

std::string textOr(const JSONValue::Object& object, const std::string& key) {
  auto* value = member(object, key);
  auto* text = value ? value->stringValue() : nullptr;
  return text ? *text : std::string();
}

// A finite number whose magnitude is below 9.2e18, truncated toward zero; 0 otherwise.
std::int64_t countOr0(const JSONValue::Object& object, const std::string& key) {
  auto* value = member(object, key);
  auto* found = value ? value->numberValue() : nullptr;
  if (!found) return 0;
  double number = *found;
  if (!std::isfinite(number) || std::fabs(number) >= 9.2e18) return 0;
  return static_cast<std::int64_t>(std::trunc(number));
}

}  // namespace

ChatRoutes::Answer<std::string> ChatRoutes::attachment(Transport transport, std::string chatId, std::string messageId,
                                                       std::int64_t position) {
  // A message carries 12 attachments at most; a negative position is none of them either.
  if (static_cast<std::uint64_t>(position) > 11)
    co_return std::unexpected(refused(attachmentOp, 0, "attachment_not_found",
                                      std::string(Texts::attachmentPlace) + std::to_string(position) +
                                          std::string(Texts::noPlaceAmongThem)));
  auto chat = TandryCall::segment(attachmentOp, "chat_id", chatId);
  if (!chat) co_return std::unexpected(std::move(chat.error()));
  auto message = TandryCall::segment(attachmentOp, "message_id", messageId);
  if (!message) co_return std::unexpected(std::move(message.error()));
  auto call = chatCall(attachmentOp,
                       "/ai/chats/" + *chat + "/messages/" + *message + "/attachments/" + std::to_string(position),
                       Tandry::TandryAnswerKind::raw);
  auto reply = co_await send(transport, call);
  if (!reply) co_return std::unexpected(std::move(reply.error()));
  co_return std::move(reply->data);
}

ChatRoutes::Answer<std::string> ChatRoutes::attachment(Transport transport, std::string chatId,
                                                       const TDChat::Message& message,
                                                       const TDChat::Attachment& attachment) {
  if (!message.id || message.id->empty()) {
    return [](TandryError error) -> Answer<std::string> { co_return std::unexpected(std::move(error)); }(
               refused(attachmentOp, 0, "attachment_not_found", std::string(Texts::messageHasNoId)));
  }
  return ChatRoutes::attachment(std::move(transport), std::move(chatId), *message.id, attachment.position);
}

ChatRoutes::Answer<TDChat::PartsPage> ChatRoutes::parts(Transport transport, std::string chatId,
                                                        TDChat::PartsQuery query) {
  if (auto problem = partsQueryProblem(query.limit, query.turns, true)) co_return std::unexpected(std::move(*problem));
  auto chat = TandryCall::segment(partsOp, "chat_id", chatId);
  if (!chat) co_return std::unexpected(std::move(chat.error()));
  auto call = chatCall(partsOp, "/ai/chats/" + *chat + "/parts", Tandry::TandryAnswerKind::json);
  (void)call.query("limit", query.limit);
  (void)call.query("turns", query.turns);
  if (query.cursor)
    (void)call.query("cursor", query.cursor);
  else
    (void)call.query("before", query.before);
  auto reply = co_await send(transport, call);
  if (!reply) co_return std::unexpected(std::move(reply.error()));
  auto value = reply->decode<JSONValue>();
  if (!value) co_return std::unexpected(std::move(value.error()));
  const JSONValue::Object* object = value->objectValue();
  const JSONValue* parts = object ? member(*object, "parts") : nullptr;
  if (!parts || !parts->arrayValue())
    co_return std::unexpected(refused(partsOp, reply->status, "invalid_answer", std::string(Texts::noPartsPage)));
  TDChat::PartsPage page;
  page.parts = *parts->arrayValue();
  if (auto cursor = textOr(*object, "next_cursor"); !cursor.empty()) page.nextCursor = std::move(cursor);
  if (auto* turns = member(*object, "turns"); turns && turns->numberValue()) {
    double count = *turns->numberValue();
    if (count >= 0 && count <= 1'000'000 && std::trunc(count) == count) page.turns = static_cast<std::int64_t>(count);
  }
  co_return page;
}

ChatRoutes::Answer<TDChat::ToolCall> ChatRoutes::toolCall(Transport transport, std::string chatId,
                                                          std::string callId) {
  auto chat = TandryCall::segment(toolCallOp, "chat_id", chatId);
  if (!chat) co_return std::unexpected(std::move(chat.error()));
  auto call = TandryCall::segment(toolCallOp, "call_id", callId);
  if (!call) co_return std::unexpected(std::move(call.error()));
  auto reply = co_await send(transport, chatCall(toolCallOp, "/ai/chats/" + *chat + "/tool-calls/" + *call,
                                                 Tandry::TandryAnswerKind::json));
  if (!reply) co_return std::unexpected(std::move(reply.error()));
  auto value = reply->decode<JSONValue>();
  if (!value) co_return std::unexpected(std::move(value.error()));
  const JSONValue::Object* object = value->objectValue();
  const JSONValue* id = object ? member(*object, "call_id") : nullptr;
  if (!id || !id->stringValue())
    co_return std::unexpected(refused(toolCallOp, reply->status, "invalid_answer", std::string(Texts::noToolCall)));
  TDChat::ToolCall record;
  record.callId = *id->stringValue();
  record.name = textOr(*object, "name");
  record.status = textOr(*object, "status");
  record.runId = textOr(*object, "run_id");
  record.responseId = textOr(*object, "response_id");
  if (auto* input = member(*object, "input"); input && !input->isNull()) record.input = *input;
  if (auto* output = member(*object, "output"); output && output->stringValue()) record.output = *output->stringValue();
  record.outputBytes = countOr0(*object, "output_bytes");
  record.imageCount = countOr0(*object, "image_count");
  if (auto* error = member(*object, "is_error"); error && error->boolValue()) record.isError = *error->boolValue();
  co_return record;
}

ChatRoutes::Answer<std::string> ChatRoutes::workspaceFile(Transport transport, std::string chatId, std::string path,
                                                          std::optional<std::string> manifest) {
  if (path.empty())
    co_return std::unexpected(refused(workspaceOp, 0, "file_not_found", std::string(Texts::workspacePath)));
  auto chat = TandryCall::segment(workspaceOp, "chat_id", chatId);
  if (!chat) co_return std::unexpected(std::move(chat.error()));
  auto call = chatCall(workspaceOp, "/ai/chats/" + *chat + "/workspace/files", Tandry::TandryAnswerKind::raw);
  (void)call.query("path", path);
  (void)call.query("manifest", manifest);
  auto reply = co_await send(transport, call);
  if (!reply) co_return std::unexpected(std::move(reply.error()));
  co_return std::move(reply->data);
}

ChatRoutes::Answer<std::string> chatAttachment(Tandry::TandryClient& client, std::string chatId, std::string messageId,
                                               std::int64_t position) {
  return ChatRoutes::attachment(client.transport(), std::move(chatId), std::move(messageId), position);
}

ChatRoutes::Answer<std::string> chatAttachment(Tandry::TandryClient& client, std::string chatId,
                                               const TDChat::Message& message, const TDChat::Attachment& attachment) {
  return ChatRoutes::attachment(client.transport(), std::move(chatId), message, attachment);
}

ChatRoutes::Answer<TDChat::ToolCall> chatToolCall(Tandry::TandryClient& client, std::string chatId,
                                                  std::string callId) {
  return ChatRoutes::toolCall(client.transport(), std::move(chatId), std::move(callId));
}

ChatRoutes::Answer<std::string> chatWorkspaceFile(Tandry::TandryClient& client, std::string chatId, std::string path,
                                                  std::optional<std::string> manifest) {
  return ChatRoutes::workspaceFile(client.transport(), std::move(chatId), std::move(path), std::move(manifest));
}

Tandry::Runtime::Task<TDChat::Read> loadOlder(TDChat& chat, Tandry::TandryClient& client, std::string chatId,
                                              std::optional<std::int64_t> limit, std::optional<std::int64_t> turns) {
  auto transport = client.transport();
  return chat.loadOlder(limit, turns, [transport, chatId = std::move(chatId)](TDChat::PartsQuery query) {
    return ChatRoutes::parts(transport, chatId, std::move(query));
  });
}

}  // namespace Tandro
