#include "Tandro/Chat/ChatLog.hpp"

#include <algorithm>
#include <limits>

// Older pages folded beneath a chat log: the page is folded into a log of its own, placed below
// everything held, and merged in collection by collection. The log held is the live state and
// wins wherever both know the same thing.
namespace Tandro {
namespace {

std::int64_t endOf(const ChatLog::Answer& answer) {
  auto length = static_cast<std::int64_t>(answer.text.size());
  return answer.from > std::numeric_limits<std::int64_t>::max() - length ? std::numeric_limits<std::int64_t>::max()
                                                                         : answer.from + length;
}

}  // namespace

ChatLog::Answer ChatLog::Answer::merged(const Answer& older, const Answer& live) {
  Answer result = older;
  result.shown.reset();
  result.layout.reset();
  if (live.status) {
    result.status = live.status;
    result.waiting = live.waiting;
    result.end = live.end;
    result.error = live.error;
  }
  if (live.startedBy) result.startedBy = live.startedBy;
  if (live.goal) result.goal = live.goal;
  if (live.named) {
    result.runId = live.runId;
    result.agent = live.agent;
    result.named = true;
  }
  if (!result.parentId) result.parentId = live.parentId;

  if (live.cut) {
    std::int64_t cut = *live.cut;
    if (!older.text.empty() && older.from < cut) {
      result.text = older.text.slice(0, roundedUp(older.text.view(), cut - older.from)).plus(live.text.view());
    } else {
      result.text = live.text;
      result.from = live.text.empty() ? cut : live.from;
    }
    result.cut = older.cut ? std::min(*older.cut, cut) : cut;
  }

  for (std::size_t index = 0; index < live.marks.size(); ++index) {
    const std::string& key = live.marks.keys()[index];
    const Mark& mark = live.marks.at(index);
    auto* thinking = std::get_if<ThinkingMark>(&mark.payload);
    Mark* held = result.marks.find(key);
    ThinkingMark* heldThinking = held ? std::get_if<ThinkingMark>(&held->payload) : nullptr;
    if (thinking && heldThinking) {
      TDChat::Thinking joined = heldThinking->thinking.get();
      joined.text = joined.text.plus(thinking->thinking->text.view());
      heldThinking->thinking = std::move(joined);
    } else if (thinking && thinking->loose && older.cut) {
      // A loose live thought is anchored at the end of the older text.
      result.marks.set(key, Mark{ThinkingMark{endOf(older), false, thinking->thinking}});
    } else {
      result.marks.set(key, mark);
    }
  }
  return result;
}

void ChatLog::takeOlder(const std::vector<ChatEvent>& page) {
  auto count = static_cast<double>(page.size());
  ChatLog older;
  older.thoughts = thoughts;
  older.lowest = lowest - count;
  for (std::size_t index = 0; index < page.size(); ++index) {
    older.at = lowest - count + static_cast<double>(index);
    older.apply(page[index]);
  }
  folded += older.folded;
  lowest = older.lowest;
  thoughts = older.thoughts;

  // Messages: the said events held are replayed over the older version of each message.
  Ordered<std::string, Shared<TDChat::Message>> merged;
  for (std::size_t index = 0; index < older.messages.size(); ++index) {
    const std::string& key = older.messages.keys()[index];
    Shared<TDChat::Message> message = older.messages.at(index);
    auto liveSaid = told.find(key);
    if (liveSaid != told.end()) {
      TDChat::Message replayed = message.get();
      for (const auto& said : liveSaid->second) replayed = messageFrom(said, &replayed);
      message = std::move(replayed);
    } else if (auto* held = messages.find(key)) {
      message = *held;
    }
    merged.set(key, message);
    auto olderSaid = older.told.find(key);
    if (olderSaid != older.told.end()) {
      std::vector<ChatEvent::Said> all = olderSaid->second;
      if (liveSaid != told.end()) all.insert(all.end(), liveSaid->second.begin(), liveSaid->second.end());
      told[key] = std::move(all);
    }
  }
  messages.each([&](const std::string& key, const Shared<TDChat::Message>& message) {
    if (!merged.contains(key)) merged.set(key, message);
  });
  messages = std::move(merged);
  carriers_.clear();
  messages.each([&](const std::string&, const Shared<TDChat::Message>& message) {
    if (message->responseId) ++carriers_[*message->responseId];
  });

  // Answers: the older one merged with the live one of the same id.
  Ordered<std::string, Answer> answered;
  for (std::size_t index = 0; index < older.answers.size(); ++index) {
    const std::string& id = older.answers.keys()[index];
    const Answer* live = answers.find(id);
    answered.set(id, live ? Answer::merged(older.answers.at(index), *live) : older.answers.at(index));
  }
  answers.each([&](const std::string& id, const Answer& answer) {
    if (!answered.contains(id)) answered.set(id, answer);
  });
  answers = std::move(answered);

  // Timeline: the older entries, then the live ones the page does not hold itself.
  std::unordered_set<std::string> pageMessages;
  std::unordered_set<std::string> pageResponses;
  for (const auto& entry : older.order) {
    if (auto* message = std::get_if<MessageRef>(&entry.thing)) pageMessages.insert(message->key);
    if (auto* response = std::get_if<ResponseRef>(&entry.thing)) pageResponses.insert(response->id);
  }
  std::unordered_set<std::string> pageTurns;
  older.messages.each([&](const std::string&, const Shared<TDChat::Message>& message) {
    if (message->responseId && !message->responseId->empty()) pageTurns.insert(*message->responseId);
  });
  std::vector<Entry> timeline = older.order;
  for (auto entry : order) {
    if (auto* message = std::get_if<MessageRef>(&entry.thing)) {
      if (pageMessages.contains(message->key)) continue;
      if (entry.began && entry.turn) {
        if (pageTurns.contains(*entry.turn)) {
          entry.began = false;
          entry.at = entry.arrived;
        } else if (const Answer* begun = answers.find(*entry.turn)) {
          entry.at = entry.arrived <= begun->at ? entry.arrived : begun->at - 0.5;
        } else {
          entry.at = entry.arrived;
        }
      }
    } else if (auto* response = std::get_if<ResponseRef>(&entry.thing)) {
      if (pageResponses.contains(response->id)) continue;
    } else if (auto* goalEvent = std::get_if<Shared<TDChat::GoalEvent>>(&entry.thing)) {
      if ((*goalEvent)->seq > 0 && older.goalWords.contains((*goalEvent)->seq)) continue;
    } else if (older.voiceWords.contains(voiceKey(*std::get<Shared<TDChat::VoiceEvent>>(entry.thing)))) {
      continue;
    }
    timeline.push_back(std::move(entry));
  }
  std::stable_sort(timeline.begin(), timeline.end(), [](const Entry& a, const Entry& b) { return a.at < b.at; });
  order = std::move(timeline);

  // The goal and the voice, folded again from the surviving entries in timeline order.
  goalWords.insert(older.goalWords.begin(), older.goalWords.end());
  voiceWords.insert(older.voiceWords.begin(), older.voiceWords.end());
  goal = Maybe<TDChat::Goal>();
  voice = Maybe<TDChat::VoiceEvent>();
  std::unordered_set<std::string> seen;
  for (const auto& entry : order) {
    if (auto* goalEvent = std::get_if<Shared<TDChat::GoalEvent>>(&entry.thing)) goal = goalAfter(goal, *goalEvent);
    if (auto* voiceEvent = std::get_if<Shared<TDChat::VoiceEvent>>(&entry.thing)) {
      seen.insert(voiceKey(**voiceEvent));
      voice = voiceAfter(voice, *voiceEvent, seen);
    }
  }

  if (!turn) turn = older.turn;

  // Calls: the live version of a call replaces the older one in place.
  Ordered<std::string, Shared<TDChat::Tool>> liveCalls = std::move(calls);
  calls = std::move(older.calls);
  awaiting_.clear();
  for (std::size_t index = 0; index < calls.size(); ++index) noteCall(calls.at(index));
  liveCalls.each([&](const std::string&, const Shared<TDChat::Tool>& tool) { noteCall(tool); });

  for (auto& [part, items] : older.history)
    if (history.emplace(part, std::move(items)).second) historyItems_.reset();
  if (!forkedFrom) forkedFrom = older.forkedFrom;
}

}  // namespace Tandro
