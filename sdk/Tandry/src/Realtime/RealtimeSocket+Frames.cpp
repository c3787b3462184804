// Frames: Phoenix arrays of five (join reference, reference, topic, event, payload), sent and read.

#include "Tandry/Realtime/RealtimeSocket.hpp"

#include "SocketParts.hpp"
#include "Tandry/Text/JSONValueText.hpp"
#include "Tandry/Text/TandryJSON.hpp"
#include "Tandry/Text/Texts.hpp"

#include <chrono>
#include <cmath>

namespace Tandry {

using Runtime::Task;

namespace {

// A part of a parsed frame, which the socket owns, to be moved on rather than copied.
template <class T>
T* ownedPart(const T* part) {
  return const_cast<T*>(part);
}

}  // namespace

std::string responseText(const JSONValue::Object& response) {
  auto json = JSONValue::object(response).json();
  if (!json) return "{}";
  auto text = TandryJSON::encode(*json);
  return text ? *text : "{}";
}

std::string RealtimeSocket::nextRef() { return std::to_string(++ref_); }

void RealtimeSocket::send(const std::optional<std::string>& joinRef, const std::string& topic,
                          const std::string& event, const Payload& payload, const std::optional<std::string>& ref) {
  if (!task_) return;
  std::string reference = ref ? *ref : nextRef();
  auto body = JSONValue::object(payload).json();
  if (!body) return;
  nlohmann::json frame = nlohmann::json::array(
      {joinRef ? nlohmann::json(*joinRef) : nlohmann::json(nullptr), reference, topic, event, std::move(*body)});
  auto text = TandryJSON::encode(frame);
  if (!text) return;
  if (settings_.frames)
    settings_.frames->recordParsed(RealtimeFrameSink::Direction::out, *text, frame, stamp_, wallNow(settings_.now));
  task_->send(std::move(*text));
}

void RealtimeSocket::handle(const std::string& text, std::optional<std::uint64_t> stamp, const Connection& from) {
  // Read straight into the value the listeners get, then recorded before anything else.
  auto parsed = parseJSONValue(text);
  if (settings_.frames) {
    auto owner = stamp ? stamp : stamp_;
    std::optional<nlohmann::json> document;
    if (parsed)
      if (auto made = parsed->json()) document = std::move(*made);
    if (document)
      settings_.frames->recordParsed(RealtimeFrameSink::Direction::in, text, *document, owner, wallNow(settings_.now));
    else
      settings_.frames->record(RealtimeFrameSink::Direction::in, text, owner, wallNow(settings_.now));
  }
  if (from && from != task_) return;
  if (!parsed) return;
  auto* frame = ownedPart(parsed->arrayValue());
  if (!frame || frame->size() != 5) return;
  const auto* topic = (*frame)[2].stringValue();
  const auto* event = (*frame)[3].stringValue();
  if (!topic || !event) return;
  std::optional<std::string> joinRef;
  if (auto* given = ownedPart((*frame)[0].stringValue())) joinRef = std::move(*given);
  std::optional<std::string> ref;
  if (auto* given = ownedPart((*frame)[1].stringValue())) ref = std::move(*given);
  Payload payload;
  if (auto* members = ownedPart((*frame)[4].objectValue())) payload = std::move(*members);
  if (*event == "phx_reply" && ref) {
    handleReply(*ref, payload);
    return;
  }
  constexpr std::string_view prefix = "realtime:";
  if (topic->starts_with(prefix)) handleChannelEvent(topic->substr(prefix.size()), joinRef, *event, payload);
}

void RealtimeSocket::handleReply(const std::string& ref, const Payload& payload) {
  if (heartbeatRef_ && *heartbeatRef_ == ref) {
    heartbeatRef_.reset();
    return;
  }
  Reply reply;
  if (auto found = payload.find("status"); found != payload.end() && found->second.stringValue())
    reply.status = *found->second.stringValue();
  if (auto found = payload.find("response"); found != payload.end() && found->second.objectValue())
    reply.response = *found->second.objectValue();
  if (auto found = unanswered_.find(ref); found != unanswered_.end()) {
    auto [name, event] = found->second;
    unanswered_.erase(found);
    if (reply.status == "ok") return;
    auto refusal = reply.response;
    refusal["event"] = JSONValue::string(event);
    call(name, EventKey{EventKey::Kind::system, "refused"}, refusal);
    return;
  }
  resolve(ref, std::move(reply));
}

void RealtimeSocket::handleChannelEvent(const std::string& name, const std::optional<std::string>& joinRef,
                                        const std::string& event, Payload& payload) {
  auto found = channels_.find(name);
  if (found == channels_.end()) return;
  auto& entry = found->second;
  if (event == "phx_close" || event == "phx_error") {
    if (joinRef && entry.joinRef && *entry.joinRef != *joinRef) return;
    if (event == "phx_error") {
      if (entry.state != ChannelState::joined) return;
      entry.state = ChannelState::joining;
      spawnHere([name](std::shared_ptr<RealtimeSocket> self) -> Task<void> {
        co_await sleepFor(self->settings_.sleep, 1);
        if (self->stateOf(name) == ChannelState::joining) co_await self->sendJoin(name);
      });
      return;
    }
    bool current = joinRef && entry.joinRef && *joinRef == *entry.joinRef;
    if (entry.state == ChannelState::joined || (entry.state == ChannelState::joining && current)) {
      if (entry.state == ChannelState::joining) {
        auto last = lastJoin_.find(name);
        if (last != lastJoin_.end() && entry.joinRef && last->second == *entry.joinRef) lastJoin_.erase(last);
      }
      entry.state = ChannelState::refused;
      entry.refusal = Payload{{"reason", JSONValue::string(std::string(Texts::realtimeClosedByServer))}};
      retryLater(name, false);
    }
    return;
  }
  if (event == "broadcast") {
    auto inner = payload.find("event");
    if (inner == payload.end() || !inner->second.stringValue()) return;
    auto seq = payload.find("seq");
    if (auto position = logPosition(seq == payload.end() ? nullptr : &seq->second)) entry.logSeq = *position;
    Payload message;
    if (auto body = payload.find("payload"); body != payload.end() && body->second.objectValue())
      message = std::move(*ownedPart(body->second.objectValue()));
    call(name, EventKey{EventKey::Kind::broadcast, *inner->second.stringValue()}, message);
    return;
  }
  call(name, EventKey{EventKey::Kind::system, event}, payload);
}

}  // namespace Tandry
