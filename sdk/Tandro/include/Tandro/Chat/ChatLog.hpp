#pragma once

#include "Tandro/Chat/ChatEvent.hpp"
#include "Tandro/Chat/Ordered.hpp"
#include "Tandro/Chat/State.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

namespace Tandro {

// The value one chat's events fold into. Every message, response, goal event and voice event on
// the timeline has a position `at`: live events count up from 0, older pages count down below
// everything held, and a message that begins a response sits half a step before it. A response's
// text is a window (the bytes held and the absolute UTF-8 offset of the first); tool calls,
// sub-agents and thinking are marks at absolute offsets in it.
//
// No lock and no thread of its own: the chat reads and changes it under its lock only. It sets
// no bound of its own on what it holds; a chat is bounded by what its backend stores.
class ChatLog {
 public:
  struct ThinkingMark {
    std::int64_t textOffset = 0;
    // The thinking came before any text of its response, so its offset is not anchored yet.
    bool loose = false;
    Shared<TDChat::Thinking> thinking;
    friend bool operator==(const ThinkingMark&, const ThinkingMark&) = default;
  };
  struct Mark {
    std::variant<Shared<TDChat::Tool>, Shared<TDChat::Agent>, ThinkingMark> payload;
    std::int64_t textOffset() const;
    friend bool operator==(const Mark&, const Mark&) = default;
  };

  // One assistant response.
  struct Answer {
    std::string id;
    std::optional<TDChat::TurnStatus> status;
    std::optional<TDChat::Turn::Waiting> waiting;
    std::optional<TDChat::TurnEnd> end;
    std::optional<TDChat::Failure> error;
    Text text;
    std::int64_t from = 0;
    std::optional<std::int64_t> cut;
    Ordered<std::string, Mark> marks;
    std::optional<std::string> runId;
    std::optional<std::string> agent;
    bool named = false;
    std::optional<std::string> parentId;
    // Never told, told as nobody, or a user.
    std::optional<std::optional<std::string>> startedBy;
    std::optional<TDChat::GoalTurn> goal;
    double at = 0;

    // The answer folded from an older page with the live answer of the same id over it: the live
    // one wins where both know the same thing, the older one supplies its place and older text.
    static Answer merged(const Answer& older, const Answer& live);

    // The response last made from this answer, with what it was made for; dropped on every change.
    struct Shown {
      Shared<TDChat::Response> response;
      std::optional<std::string> startedBy;
      bool mine = false;
      std::optional<TDChat::GoalTurn> goal;
    };
    mutable std::optional<Shown> shown;
    // The marks' places in the text they were last placed in (place, mark index), in reading order;
    // kept while the marks stay and the text only grows. The first `settledMarks` places lie
    // inside the text, so their parts (and the text before each, up to `settledCursor`) are
    // final: made once, shared by every later response.
    struct Layout {
      Text text;
      std::vector<std::pair<std::size_t, std::size_t>> places;
      List<TDChat::Part> settledParts;
      List<Shared<TDChat::Thinking>> settledThinking;
      std::size_t settledMarks = 0;
      std::size_t settledCursor = 0;
    };
    mutable std::optional<Layout> layout;
    void marksChanged() { layout.reset(); }
    // A mark's payload changed in its place: the places hold, the parts are made again.
    void partsChanged() {
      if (layout) layout = Layout{layout->text, std::move(layout->places), {}, {}, 0, 0};
    }
  };

  struct MessageRef {
    std::string key;
    friend bool operator==(const MessageRef&, const MessageRef&) = default;
  };
  struct ResponseRef {
    std::string id;
    friend bool operator==(const ResponseRef&, const ResponseRef&) = default;
  };
  // One timeline entry.
  struct Entry {
    std::variant<MessageRef, ResponseRef, Shared<TDChat::GoalEvent>, Shared<TDChat::VoiceEvent>> thing;
    double at = 0;
    // For a message: the log's position when it first arrived; 0 for every other entry.
    double arrived = 0;
    // For a message: the response id it carries.
    std::optional<std::string> turn;
    // For a message: it was the only message carrying that response id when it arrived.
    bool began = false;
  };

  Ordered<std::string, Shared<TDChat::Message>> messages;
  std::unordered_map<std::string, std::vector<ChatEvent::Said>> told;
  Ordered<std::string, Answer> answers;
  std::vector<Entry> order;
  Maybe<TDChat::Turn> turn;
  Ordered<std::string, Shared<TDChat::Tool>> calls;
  Maybe<TDChat::Goal> goal;
  std::unordered_set<std::int64_t> goalWords;
  std::unordered_set<std::string> voiceWords;
  Maybe<TDChat::VoiceEvent> voice;
  std::map<std::int64_t, std::vector<ChatEvent::Past>> history;
  Maybe<TDChat::ForkedFrom> forkedFrom;
  std::unordered_set<std::int64_t> thoughts;
  double at = 0;
  double next = 0;
  double lowest = 0;
  std::int64_t folded = 0;

  // Folds one event at the position in `at`, which the caller has set.
  void apply(const ChatEvent& event);
  // Folds a page of older events, in page order, beneath everything held.
  void takeOlder(const std::vector<ChatEvent>& page);
  // The chat's state for one user (`me`, none when nobody is signed in).
  TDChat::State state(const std::optional<std::string>& me) const;

  static std::string messageKey(const ChatEvent::Said& said);
  static std::string voiceKey(const TDChat::VoiceEvent& event);

 private:
  Answer& answer(const std::string& id);
  void fold(const ChatEvent::Said& said);
  void place(const std::string& key, const TDChat::Message& message);
  void fold(const ChatEvent::TurnEvent& event);
  void fold(const ChatEvent::Thought& thought);
  void fold(const TDChat::Tool& tool);
  void fold(const TDChat::Agent& agent);
  void fold(const TDChat::GoalEvent& event);
  void fold(const TDChat::VoiceEvent& event);
  void fold(const ChatEvent::Line& line);
  void noteCall(const Shared<TDChat::Tool>& tool);

  // How many messages carry each response id.
  std::unordered_map<std::string, std::int64_t> carriers_;
  // Indices into `calls` of the calls whose status is one a reader waits on.
  std::set<std::size_t> awaiting_;
  // What the last projection made that did not change since: a user's copies of their own
  // messages (by key, with the stored message they copy) and the history items.
  struct MineCopy {
    Shared<TDChat::Message> stored;
    Shared<TDChat::Message> shown;
  };
  mutable std::optional<std::optional<std::string>> shownFor_;
  mutable std::unordered_map<std::string, MineCopy> mineCopies_;
  mutable std::optional<std::vector<TDChat::Item>> historyItems_;
};

// A message built from a said event over the message stored under its key (none for a new key).
TDChat::Message messageFrom(const ChatEvent::Said& said, const TDChat::Message* stored);
// The goal after one goal event.
Maybe<TDChat::Goal> goalAfter(const Maybe<TDChat::Goal>& goal, const Shared<TDChat::GoalEvent>& event);
// The current voice after one voice event, given the voice keys folded so far.
Maybe<TDChat::VoiceEvent> voiceAfter(const Maybe<TDChat::VoiceEvent>& current, const Shared<TDChat::VoiceEvent>& event,
                                     const std::unordered_set<std::string>& words);
// The byte count moved forward to the next scalar boundary of the text, at most its length.
std::size_t roundedUp(std::string_view text, std::int64_t count);

}  // namespace Tandro
