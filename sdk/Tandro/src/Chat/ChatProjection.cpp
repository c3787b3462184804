#include "Tandro/Chat/ChatLog.hpp"

#include <algorithm>

// The projection of a chat log into the state its readers see, for one user. What did not change
// since the last projection is handed on as it was (responses of unchanged answers, the user's
// copies of their messages, the history items), so a reader that compares states finds the
// storage shared.
namespace Tandro {
namespace {

bool same(const std::optional<std::string>& me, const std::optional<std::string>& user) { return me && user && *me == *user; }

Shared<TDChat::Response> responseFrom(const ChatLog::Answer& answer, const std::optional<std::string>& startedBy, bool mine,
                                      const std::optional<TDChat::GoalTurn>& goal) {
  TDChat::Response response;
  response.id = answer.id;
  response.status = answer.status;
  response.end = answer.end;
  response.waiting = answer.waiting;
  response.error = answer.error;
  response.text = answer.text;
  response.runId = answer.runId;
  response.agent = answer.agent;
  response.parentId = answer.parentId;
  response.startedBy = startedBy;
  response.mine = mine;
  response.goal = goal;

  const Text& text = answer.text;
  auto placeOf = [&](std::size_t index) -> std::size_t {
    std::int64_t offset = answer.marks.at(index).textOffset();
    return offset <= answer.from ? 0 : roundedUp(text.view(), offset - answer.from);
  };
  auto byPlace = [](const auto& a, const auto& b) { return a.first < b.first; };
  auto& layout = answer.layout;
  if (layout && text.extends(layout->text)) {
    // The text only grew: places inside the old text stay, and only marks that sat at its end
    // (the last ones in reading order) may move on.
    std::size_t end = layout->text.size();
    if (text.size() > end) {
      auto tail = std::find_if(layout->places.begin(), layout->places.end(), [&](const auto& place) { return place.first == end; });
      for (auto at = tail; at != layout->places.end(); ++at) at->first = placeOf(at->second);
      std::stable_sort(tail, layout->places.end(), byPlace);
    }
    layout->text = text;
  } else {
    layout = ChatLog::Answer::Layout{text, {}, {}, {}, 0, 0};
    layout->places.reserve(answer.marks.size());
    for (std::size_t index = 0; index < answer.marks.size(); ++index) layout->places.emplace_back(placeOf(index), index);
    std::stable_sort(layout->places.begin(), layout->places.end(), byPlace);
  }

  // The parts of the marks placed inside the text, with the text before each, no longer change
  // while the text only grows: they are made once and shared by every later response.
  std::vector<TDChat::Part> parts;
  std::vector<Shared<TDChat::Thinking>> thinking;
  std::size_t cursor = layout->settledCursor;
  auto partsOf = [&](std::size_t from, std::size_t to) {
    for (std::size_t at = from; at < to; ++at) {
      const auto& [place, index] = layout->places[at];
      if (cursor < place) {
        parts.push_back(TDChat::Part{text.slice(cursor, place - cursor)});
        cursor = place;
      }
      std::visit(
          [&](const auto& payload) {
            using T = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<T, ChatLog::ThinkingMark>) {
              parts.push_back(TDChat::Part{payload.thinking});
              thinking.push_back(payload.thinking);
            } else {
              parts.push_back(TDChat::Part{payload});
            }
          },
          answer.marks.at(index).payload);
    }
  };
  std::size_t settled = layout->settledMarks;
  while (settled < layout->places.size() && layout->places[settled].first < text.size()) ++settled;
  if (settled > layout->settledMarks) {
    partsOf(layout->settledMarks, settled);
    layout->settledParts = layout->settledParts.plus(std::move(parts));
    layout->settledThinking = layout->settledThinking.plus(std::move(thinking));
    layout->settledMarks = settled;
    layout->settledCursor = cursor;
    parts.clear();
    thinking.clear();
  }
  partsOf(settled, layout->places.size());
  if (cursor < text.size()) parts.push_back(TDChat::Part{text.slice(cursor, text.size() - cursor)});
  response.parts = layout->settledParts.followedBy(std::move(parts));
  response.thinking = layout->settledThinking.followedBy(std::move(thinking));
  return response;
}

TDChat::Item historyItem(const ChatEvent::Past& past, const std::string& fallback, const std::optional<std::string>& me) {
  if (past.assistant) {
    TDChat::Response response;
    response.id = past.responseId.value_or(fallback);
    response.status = TDChat::TurnStatus::completed;
    response.end = TDChat::TurnEnd::completed;
    response.text = Text(past.text);
    if (!past.text.empty()) response.parts = std::vector{TDChat::Part{response.text}};
    response.history = true;
    response.truncated = past.truncated;
    return TDChat::Item{Shared<TDChat::Response>(std::move(response))};
  }
  TDChat::Message message;
  message.clientId = past.clientId.value_or(std::string());
  message.id = past.messageId;
  message.text = Text(past.text);
  message.author = past.author;
  message.authorName = past.authorName.value_or(std::string());
  message.status = TDChat::MessageStatus::delivered;
  // A history message is never tied to a response, even when the page names one.
  message.createdAt = past.createdAt.value_or(std::string());
  message.mine = same(me, past.author);
  message.metadata = past.metadata.value_or(ChatTextMap());
  message.history = true;
  message.truncated = past.truncated;
  if (past.attachments) message.attachments = *past.attachments;
  return TDChat::Item{Shared<TDChat::Message>(std::move(message))};
}

}  // namespace

TDChat::State ChatLog::state(const std::optional<std::string>& me) const {
  if (!shownFor_ || *shownFor_ != me) {
    mineCopies_.clear();
    historyItems_.reset();
    shownFor_ = me;
  }

  // Responses, in answer order.
  std::vector<Shared<TDChat::Response>> responses;
  responses.reserve(answers.size());
  for (std::size_t index = 0; index < answers.size(); ++index) {
    const Answer& answer = answers.at(index);
    const Answer* owner = answer.parentId ? answers.find(*answer.parentId) : nullptr;
    if (!owner) owner = &answer;
    std::optional<std::string> startedBy = owner->startedBy ? *owner->startedBy : std::nullopt;
    bool mine = same(me, startedBy);
    std::optional<TDChat::GoalTurn> serves = answer.goal ? answer.goal : owner->goal;
    if (!answer.shown || answer.shown->startedBy != startedBy || answer.shown->mine != mine || answer.shown->goal != serves)
      answer.shown = Answer::Shown{responseFrom(answer, startedBy, mine, serves), startedBy, mine, serves};
    responses.push_back(answer.shown->response);
  }

  // Messages, in key order, the user's own marked as theirs.
  std::vector<Shared<TDChat::Message>> shown;
  shown.reserve(messages.size());
  for (std::size_t index = 0; index < messages.size(); ++index) {
    const auto& stored = messages.at(index);
    if (!same(me, stored->author)) {
      shown.push_back(stored);
      continue;
    }
    auto& copy = mineCopies_[messages.keys()[index]];
    if (!copy.stored.sharesStorageWith(stored)) {
      TDChat::Message mine = stored.get();
      mine.mine = true;
      copy = MineCopy{stored, std::move(mine)};
    }
    shown.push_back(copy.shown);
  }

  if (!historyItems_) {
    std::vector<TDChat::Item> made;
    for (const auto& [part, items] : history)
      for (std::size_t index = 0; index < items.size(); ++index)
        made.push_back(historyItem(items[index], "history:" + std::to_string(part) + ":" + std::to_string(index), me));
    historyItems_ = std::move(made);
  }

  std::vector<TDChat::Item> items = *historyItems_;
  std::vector<Shared<TDChat::Message>> allMessages;
  std::vector<Shared<TDChat::Response>> allResponses;
  for (const auto& item : *historyItems_) {
    if (auto* message = std::get_if<Shared<TDChat::Message>>(&item.payload)) allMessages.push_back(*message);
    if (auto* response = std::get_if<Shared<TDChat::Response>>(&item.payload)) allResponses.push_back(*response);
  }
  items.reserve(items.size() + order.size());
  for (const auto& entry : order) {
    std::visit(
        [&](const auto& thing) {
          using T = std::decay_t<decltype(thing)>;
          if constexpr (std::is_same_v<T, MessageRef>) {
            std::size_t index = messages.indexOf(thing.key);
            if (index < shown.size()) items.push_back(TDChat::Item{shown[index]});
          } else if constexpr (std::is_same_v<T, ResponseRef>) {
            std::size_t index = answers.indexOf(thing.id);
            // A sub-agent's response does not stand alone on the timeline.
            if (index < responses.size() && !answers.at(index).parentId) items.push_back(TDChat::Item{responses[index]});
          } else {
            items.push_back(TDChat::Item{thing});
          }
        },
        entry.thing);
  }
  allMessages.insert(allMessages.end(), shown.begin(), shown.end());
  allResponses.insert(allResponses.end(), responses.begin(), responses.end());

  TDChat::State state;
  state.items = std::move(items);
  state.messages = std::move(allMessages);
  state.responses = std::move(allResponses);
  state.turn = turn;
  state.goal = goal;
  state.forkedFrom = forkedFrom;
  if (voice)
    state.voice = TDChat::Voice{voice->voiceId,    voice->userId,  same(me, voice->userId),
                                voice->delegation, voice->status,  voice->seconds,
                                voice->closeReason.value_or(std::string())};

  // The calls that wait, of the user's own responses, in the order the calls were first seen.
  std::vector<Shared<TDChat::Tool>> approvals;
  std::vector<Shared<TDChat::Tool>> outputs;
  for (std::size_t index : awaiting_) {
    const auto& tool = calls.at(index);
    std::size_t owner = answers.indexOf(tool->responseId);
    if (owner >= responses.size() || !responses[owner]->mine) continue;
    (tool->status == TDChat::ToolStatus::awaitingApproval ? approvals : outputs).push_back(tool);
  }
  state.waiting = TDChat::Waiting{std::move(approvals), std::move(outputs)};
  return state;
}

}  // namespace Tandro
