#include "Tandro/Chat/ChatLog.hpp"

#include <algorithm>
#include <limits>

namespace Tandro {
namespace {

constexpr std::int64_t largestOffset = std::numeric_limits<std::int64_t>::max();

bool continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The window after writing a chunk or a reset at an absolute offset.
void writeWindow(ChatLog::Answer& answer, std::int64_t offset, const std::string* chunk) {
  if (!answer.text.empty() && answer.from < offset) {
    std::size_t keep = roundedUp(answer.text.view(), offset - answer.from);
    Text kept = keep < answer.text.size() ? answer.text.slice(0, keep) : answer.text;
    answer.text = chunk ? kept.plus(*chunk) : kept;
  } else {
    answer.text = chunk ? Text(*chunk) : Text();
    answer.from = offset;
  }
  answer.cut = answer.cut ? std::min(*answer.cut, offset) : offset;
}

std::string decimal(std::int64_t number) { return std::to_string(number); }

bool awaits(const TDChat::ToolStatus& status) {
  return status == TDChat::ToolStatus::awaitingApproval || status == TDChat::ToolStatus::awaitingOutput;
}

}  // namespace

std::size_t roundedUp(std::string_view text, std::int64_t count) {
  if (count <= 0) return 0;
  if (static_cast<std::uint64_t>(count) >= text.size()) return text.size();
  auto place = static_cast<std::size_t>(count);
  while (place < text.size() && continuation(text[place])) ++place;
  return place;
}

std::int64_t ChatLog::Mark::textOffset() const {
  if (auto* tool = std::get_if<Shared<TDChat::Tool>>(&payload)) return (*tool)->textOffset;
  if (auto* agent = std::get_if<Shared<TDChat::Agent>>(&payload)) return (*agent)->textOffset;
  return std::get<ThinkingMark>(payload).textOffset;
}

std::string ChatLog::messageKey(const ChatEvent::Said& said) {
  std::string key = said.author.value_or(std::string());
  key.push_back('\0');
  key += said.clientId;
  return key;
}

std::string ChatLog::voiceKey(const TDChat::VoiceEvent& event) {
  std::string key = event.voiceId;
  key.push_back('\0');
  key += event.status.rawValue;
  return key;
}

ChatLog::Answer& ChatLog::answer(const std::string& id) {
  if (auto* held = answers.find(id)) {
    held->shown.reset();
    return *held;
  }
  Answer made;
  made.id = id;
  made.at = at;
  answers.set(id, std::move(made));
  order.push_back(Entry{ResponseRef{id}, at, 0, std::nullopt, false});
  return *answers.find(id);
}

void ChatLog::apply(const ChatEvent& event) {
  ++folded;
  std::visit(
      [&](const auto& payload) {
        using T = std::decay_t<decltype(payload)>;
        if constexpr (std::is_same_v<T, ChatEvent::TextChunk>)
          writeWindow(answer(payload.responseId), payload.offset, &payload.text);
        else if constexpr (std::is_same_v<T, ChatEvent::Reset>)
          writeWindow(answer(payload.responseId), payload.offset, nullptr);
        else if constexpr (std::is_same_v<T, ChatEvent::History>) {
          if (payload.forkedFrom) forkedFrom = *payload.forkedFrom;
          history[payload.part] = payload.items;
          historyItems_.reset();
        } else
          fold(payload);
      },
      event.payload);
}

TDChat::Message messageFrom(const ChatEvent::Said& said, const TDChat::Message* stored) {
  TDChat::Message message;
  message.clientId = said.clientId;
  message.id = said.id ? said.id : (stored ? stored->id : std::nullopt);
  message.text = Text(said.text);
  message.author = said.author;
  message.authorName = said.authorName.value_or(std::string());
  message.delivery = said.delivery.value_or("next");
  // Delivered is final: a late "failed" or "pending" does not take it back.
  if (stored && stored->status == TDChat::MessageStatus::delivered)
    message.status = TDChat::MessageStatus::delivered;
  else if (said.status == "delivered")
    message.status = TDChat::MessageStatus::delivered;
  else if (said.status == "failed")
    message.status = TDChat::MessageStatus::failed;
  else
    message.status = TDChat::MessageStatus::pending;
  message.error = said.error;
  message.responseId = said.responseId ? said.responseId : (stored ? stored->responseId : std::nullopt);
  message.createdAt = said.createdAt ? *said.createdAt : (stored ? stored->createdAt : std::string());
  message.metadata = said.metadata ? *said.metadata : (stored ? stored->metadata : ChatTextMap());
  message.kind = said.kind ? TDChat::MessageKind{*said.kind} : (stored ? stored->kind : TDChat::MessageKind::text);
  message.voice = said.voice ? said.voice : (stored ? stored->voice : std::nullopt);
  if (said.attachments)
    message.attachments = *said.attachments;
  else if (stored)
    message.attachments = stored->attachments;
  return message;
}

void ChatLog::fold(const ChatEvent::Said& said) {
  std::string key = messageKey(said);
  auto* stored = messages.find(key);
  TDChat::Message message = messageFrom(said, stored ? &stored->get() : nullptr);
  if (stored && (*stored)->responseId) --carriers_[*(*stored)->responseId];
  if (message.responseId) ++carriers_[*message.responseId];
  bool fresh = messages.set(key, message);
  told[key].push_back(said);
  if (fresh) place(key, message);
}

void ChatLog::place(const std::string& key, const TDChat::Message& message) {
  const auto& response = message.responseId;
  // The message itself is already counted among the carriers of its response.
  bool began = response && carriers_[*response] == 1;
  const Answer* begun = began ? answers.find(*response) : nullptr;
  Entry entry{MessageRef{key}, begun ? begun->at - 0.5 : at, at, response, began};
  if (begun) {
    auto first = std::find_if(order.begin(), order.end(), [&](const Entry& held) {
      auto* ref = std::get_if<ResponseRef>(&held.thing);
      return ref && ref->id == *response;
    });
    if (first != order.end()) {
      order.insert(first, std::move(entry));
      return;
    }
  }
  order.push_back(std::move(entry));
}

void ChatLog::fold(const ChatEvent::TurnEvent& event) {
  const auto& made = event.turn;
  Answer& target = answer(made.responseId);
  target.status = made.status;
  target.waiting = made.waiting;
  target.end = made.end;
  target.error = made.error;
  if (event.startedBy.told) target.startedBy = event.startedBy.user;
  if (made.goal) target.goal = made.goal;
  turn = made;
}

void ChatLog::fold(const ChatEvent::Thought& thought) {
  Answer& target = answer(thought.responseId);
  if (thought.seq > 0 && !thoughts.insert(thought.seq).second) return;
  std::string key = "thinking:";
  if (thought.unavailable)
    key += "unavailable";
  else if (thought.stepId)
    key += *thought.stepId;
  else
    key += "seq:" + decimal(thought.seq);
  if (auto* held = target.marks.find(key)) {
    if (auto* mark = std::get_if<ThinkingMark>(&held->payload)) {
      TDChat::Thinking joined = mark->thinking.get();
      joined.text = joined.text.plus(thought.text);
      mark->thinking = std::move(joined);
      target.partsChanged();  // the mark keeps its place, its part is made again
      return;
    }
  }
  auto length = static_cast<std::int64_t>(target.text.size());
  std::int64_t offset = target.from > largestOffset - length ? largestOffset : target.from + length;
  TDChat::Thinking thinking{thought.stepId, thought.runId, Text(thought.text), thought.unavailable, thought.model, thought.reason};
  target.marks.set(key, Mark{ThinkingMark{offset, !target.cut.has_value(), std::move(thinking)}});
  target.marksChanged();
}

void ChatLog::noteCall(const Shared<TDChat::Tool>& tool) {
  calls.set(tool->callId, tool);
  std::size_t index = calls.indexOf(tool->callId);
  if (awaits(tool->status))
    awaiting_.insert(index);
  else
    awaiting_.erase(index);
}

void ChatLog::fold(const TDChat::Tool& tool) {
  const std::string& target = tool.agentResponseId && !tool.agentResponseId->empty() ? *tool.agentResponseId : tool.responseId;
  Shared<TDChat::Tool> shared(tool);
  Answer& holder = answer(target);
  holder.marks.set("tool:" + tool.callId, Mark{shared});
  holder.marksChanged();
  noteCall(shared);
}

void ChatLog::fold(const TDChat::Agent& agent) {
  std::string key = agent.runId.empty() ? "agent:seq:" + decimal(agent.seq) : "agent:" + agent.runId;
  Answer& parent = answer(agent.parentResponseId);
  parent.marks.set(key, Mark{Shared<TDChat::Agent>(agent)});
  parent.marksChanged();
  if (agent.responseId.empty()) return;
  Answer& own = answer(agent.responseId);
  own.runId = agent.runId;
  own.agent = agent.name;
  own.named = true;
  if (!own.parentId) own.parentId = agent.parentResponseId;
}

Maybe<TDChat::Goal> goalAfter(const Maybe<TDChat::Goal>& goal, const Shared<TDChat::GoalEvent>& shared) {
  const auto& event = shared.get();
  if (event.kind == TDChat::GoalKind::set && event.goal) {
    const auto& given = *event.goal;
    return TDChat::Goal{event.goalId,      given.objective, given.rubric,   given.status,     given.stopCode,
                        given.stopReason,  given.phase,     given.maxTurns, given.maxCostUsd, std::vector{shared}};
  }
  if (!goal || goal->id != event.goalId) return goal;
  TDChat::Goal changed = *goal;
  if (event.kind == TDChat::GoalKind::updated && event.goal) {
    const auto& given = *event.goal;
    changed.objective = given.objective;
    changed.rubric = given.rubric;
    changed.status = given.status;
    changed.stopCode = given.stopCode;
    changed.stopReason = given.stopReason;
    changed.phase = given.phase;
    changed.maxTurns = given.maxTurns;
    changed.maxCostUsd = given.maxCostUsd;
  } else if (event.kind == TDChat::GoalKind::statusChanged && event.to) {
    changed.status = *event.to;
    changed.stopCode = event.code.value_or(std::string());
    changed.stopReason = event.reason.value_or(std::string());
  } else if (event.kind == TDChat::GoalKind::cleared) {
    changed.status = "cleared";
    changed.stopReason = event.reason.value_or(std::string());
  }
  auto events = changed.events.vector();
  events.push_back(shared);
  changed.events = std::move(events);
  return changed;
}

void ChatLog::fold(const TDChat::GoalEvent& event) {
  if (event.seq > 0 && !goalWords.insert(event.seq).second) return;
  Shared<TDChat::GoalEvent> shared(event);
  goal = goalAfter(goal, shared);
  order.push_back(Entry{shared, at, 0, std::nullopt, false});
}

void ChatLog::fold(const TDChat::VoiceEvent& event) {
  if (!voiceWords.insert(voiceKey(event)).second) return;
  Shared<TDChat::VoiceEvent> shared(event);
  voice = voiceAfter(voice, shared, voiceWords);
  order.push_back(Entry{shared, at, 0, std::nullopt, false});
}

void ChatLog::fold(const ChatEvent::Line& line) {
  std::string key = "voice";
  key.push_back('\0');
  key += line.id;
  TDChat::Message message;
  message.id = line.id;
  message.text = Text(line.text);
  message.author = line.userId;
  message.authorName = line.authorName;
  message.status = TDChat::MessageStatus::delivered;
  message.createdAt = line.createdAt;
  message.kind = TDChat::MessageKind::voice;
  message.voice = TDChat::MessageVoice{line.voiceId, line.role};
  if (messages.set(key, std::move(message))) order.push_back(Entry{MessageRef{key}, at, at, std::nullopt, false});
}

Maybe<TDChat::VoiceEvent> voiceAfter(const Maybe<TDChat::VoiceEvent>& current, const Shared<TDChat::VoiceEvent>& shared,
                                     const std::unordered_set<std::string>& words) {
  const auto& event = shared.get();
  if (event.status == TDChat::VoiceStatus::closed) {
    if (!current || current->voiceId == event.voiceId) return event;
    return current;
  }
  // A closed conversation is never opened again by a late event.
  TDChat::VoiceEvent closed = event;
  closed.status = TDChat::VoiceStatus::closed;
  if (words.contains(ChatLog::voiceKey(closed))) return current;
  return event;
}

}  // namespace Tandro
