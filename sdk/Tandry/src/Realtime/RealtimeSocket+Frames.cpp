// Frames: Phoenix arrays of five (join reference, reference, topic, event, payload), sent and read.

#include "Tandry/Realtime/RealtimeSocket.hpp"

#include "SocketParts.hpp"
#include "Tandry/Text/TandryJSON.hpp"
#include "Tandry/Text/Texts.hpp"

#include <chrono>
#include <cmath>

namespace Tandry {

using Runtime::Task;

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
  // Recorded before anything else, with the one parse handed along.
  auto parsed = TandryJSON::parse(text);
  if (settings_.frames) {
    auto owner = stamp ? stamp : stamp_;
    if (parsed)
      settings_.frames->recordParsed(RealtimeFrameSink::Direction::in, text, *parsed, owner, wallNow(settings_.now));
    else
      settings_.frames->record(RealtimeFrameSink::Direction::in, text, owner, wallNow(settings_.now));
  }
  if (from && from != task_) return;
  if (!parsed || !parsed->is_array() || parsed->size() != 5) return;
  auto& frame = *parsed;
  if (!frame[2].is_string() || !frame[3].is_string()) return;
  std::optional<std::string> joinRef;
  if (frame[0].is_string()) joinRef = frame[0].get<std::string>();
  std::optional<std::string> ref;
  if (frame[1].is_string()) ref = frame[1].get<std::string>();
  const auto& topic = frame[2].get_ref<const std::string&>();
  const auto& event = frame[3].get_ref<const std::string&>();
  Payload payload;
  if (frame[4].is_object()) {
    auto value = JSONValue::from(frame[4]);
    if (value && value->objectValue()) payload = std::move(*const_cast<Payload*>(value->objectValue()));
  }
  if (event == "phx_reply" && ref) {
    handleReply(*ref, payload);
    return;
  }
  constexpr std::string_view prefix = "realtime:";
  if (topic.starts_with(prefix)) handleChannelEvent(topic.substr(prefix.size()), joinRef, event, payload);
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
                                        const std::string& event, const Payload& payload) {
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
      message = *body->second.objectValue();
    call(name, EventKey{EventKey::Kind::broadcast, *inner->second.stringValue()}, message);
    return;
  }
  call(name, EventKey{EventKey::Kind::system, event}, payload);
}

}  // namespace Tandry
