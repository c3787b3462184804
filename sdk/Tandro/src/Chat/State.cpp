#include "Tandro/Chat/State.hpp"

namespace Tandro {

std::string_view rawValue(TDChat::MessageStatus status) {
  switch (status) {
    case TDChat::MessageStatus::pending: return "pending";
    case TDChat::MessageStatus::delivered: return "delivered";
    case TDChat::MessageStatus::failed: return "failed";
  }
  return "pending";
}

std::optional<TDChat::MessageStatus> messageStatus(std::string_view raw) {
  if (raw == "pending") return TDChat::MessageStatus::pending;
  if (raw == "delivered") return TDChat::MessageStatus::delivered;
  if (raw == "failed") return TDChat::MessageStatus::failed;
  return std::nullopt;
}

std::string TDChat::Item::id() const {
  if (auto* response = this->response()) return (response->history ? "history:response:" : "response:") + response->id;
  if (auto* message = this->message()) {
    std::string author = message->author.value_or(std::string());
    if (message->history)
      return message->id ? "history:message:" + *message->id : "history:message:" + author + ":" + message->clientId;
    // A transcript line has no client identity; the service's id names it.
    if (message->kind == MessageKind::voice && message->clientId.empty())
      return "transcript:" + message->id.value_or(std::string());
    // The service's id is left out, so the identity holds when the message later gets one.
    return "message:" + author + ":" + message->clientId;
  }
  if (auto* goal = this->goal())
    return goal->seq > 0 ? "goal:" + std::to_string(goal->seq) : "goal:" + goal->goalId + ":" + goal->kind.rawValue;
  auto* voice = this->voice();
  return voice->seq > 0 ? "voice:" + std::to_string(voice->seq) : "voice:" + voice->voiceId + ":" + voice->status.rawValue;
}

}  // namespace Tandro
