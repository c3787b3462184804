#pragma once

#include "Tandro/Chat/ChatCore.hpp"
#include "Tandro/Chat/State.hpp"

#include <Tandry/Call/TandryError.hpp>
#include <Tandry/Call/TandryTransport.hpp>
#include <Tandry/Runtime/Task.hpp>
#include <Tandry/Text/JSONValue.hpp>

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

namespace Tandry {
class TandryClient;
}

namespace Tandro {

// The stored record of one tool call, as the chat's tool-call route answers it (the chat state's
// own tool is `TDChat::Tool`). Only the route fills it.
struct TDChat::ToolCall {
  std::string callId;
  std::string name;
  std::string status;
  std::string runId;
  std::string responseId;
  std::optional<Tandry::JSONValue> input;
  std::optional<std::string> output;
  std::int64_t outputBytes = 0;
  std::int64_t imageCount = 0;
  bool isError = false;
  const std::string& id() const { return callId; }
  friend bool operator==(const ToolCall&, const ToolCall&) = default;
};

// The hosted chat service's read-only routes under "/ai/chats/". Each checks its arguments before
// anything is sent, sends one GET through the transport (the user's token with the publishable
// key, or a secret key), accepts only status 200 and gives the body's bytes or a typed record.
// Nothing is cached or retried here; that is the transport's.
namespace ChatRoutes {

template <class T>
using Answer = Tandry::Runtime::Task<std::expected<T, Tandry::TandryError>>;
using Transport = std::shared_ptr<Tandry::TandryTransport>;

// The bytes of attachment `position` (0 to 11) of a message.
Answer<std::string> attachment(Transport transport, std::string chatId, std::string messageId, std::int64_t position);
// The same, by the message's id (which it must have) and the attachment's position.
Answer<std::string> attachment(Transport transport, std::string chatId, const TDChat::Message& message,
                               const TDChat::Attachment& attachment);
// One page of the chat's history.
Answer<TDChat::PartsPage> parts(Transport transport, std::string chatId, TDChat::PartsQuery query);
// The stored record of one tool call.
Answer<TDChat::ToolCall> toolCall(Transport transport, std::string chatId, std::string callId);
// One file of the chat's workspace, by its path relative to the workspace's root.
Answer<std::string> workspaceFile(Transport transport, std::string chatId, std::string path,
                                  std::optional<std::string> manifest);

}  // namespace ChatRoutes

// The routes through the SDK client's main transport, read once per call.
ChatRoutes::Answer<std::string> chatAttachment(Tandry::TandryClient& client, std::string chatId, std::string messageId,
                                               std::int64_t position);
ChatRoutes::Answer<std::string> chatAttachment(Tandry::TandryClient& client, std::string chatId,
                                               const TDChat::Message& message, const TDChat::Attachment& attachment);
ChatRoutes::Answer<TDChat::ToolCall> chatToolCall(Tandry::TandryClient& client, std::string chatId, std::string callId);
ChatRoutes::Answer<std::string> chatWorkspaceFile(Tandry::TandryClient& client, std::string chatId, std::string path,
                                                  std::optional<std::string> manifest = std::nullopt);
// Older history of a chat read through the client's main transport and the history route.
Tandry::Runtime::Task<TDChat::Read> loadOlder(TDChat& chat, Tandry::TandryClient& client, std::string chatId,
                                              std::optional<std::int64_t> limit, std::optional<std::int64_t> turns);

}  // namespace Tandro
