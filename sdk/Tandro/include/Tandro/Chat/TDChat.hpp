#pragma once

#include <Tandry/Call/TandryError.hpp>
#include <Tandry/Runtime/AsyncStream.hpp>
#include <Tandry/Runtime/Clock.hpp>
#include <Tandry/Runtime/Task.hpp>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tandry {
class JSONValue;
}

namespace Tandro {

// One hosted assistant chat as the app sees it: a shared object that keeps the chat's log current
// from the live events of its topic (`hear`) and the pages of older history a caller asks for
// (`loadOlder`), and hands out what the chat shows as `State` values: read at once (`state`), told
// to listeners (`onChange`) and yielded by update streams (`updates`) that first give the current
// state, then only newer ones, and finish when the chat ends.
//
// Every mutable part lives in one `Core` behind one lock, held only for short steps that never
// wait; listeners, stream ends, the scheduler and history reads run with it released, so any of
// them may call back into the chat. The one callable run under the lock is `me`. Any thread or
// task may call the chat.
//
// Dropping the last reference to a chat that was never ended ends it: its streams get the final
// state and finish, and its hold timer stops at its next tick.
//
// The values that describe the chat at one moment are nested here and defined in
// Chat/State.hpp; the chat events in Chat/ChatEvent.hpp, the log they fold into in
// Chat/ChatLog.hpp, the merge of live events and pages in Chat/ChatCore.hpp.
class TDChat : public std::enable_shared_from_this<TDChat> {
 public:
  struct State;
  struct Item;
  struct Message;
  struct MessageVoice;
  struct Attachment;
  struct Response;
  struct Part;
  struct Thinking;
  struct Tool;
  struct Agent;
  struct Publication;
  struct Turn;
  struct Failure;
  struct Waiting;
  struct Goal;
  struct GoalEvent;
  struct GoalTurn;
  struct ForkedFrom;
  struct Voice;
  struct VoiceEvent;

  // A page of older history asked for and received, and the mutable value behind a chat: its log,
  // the merge of live events with pages, the cursor of older history and the change counters.
  struct PartsQuery;
  struct PartsPage;
  struct Core;
  // A tool call's stored record, as the chat's tool-call route answers it.
  struct ToolCall;

  // Vocabularies: one raw word each, kept as the service sent it.
  struct MessageKind;
  struct AttachmentKind;
  struct VoiceStatus;
  struct VoiceRole;
  struct GoalKind;
  struct TurnStatus;
  struct TurnEnd;
  struct WaitingReason;
  struct ToolStatus;
  // The one closed vocabulary.
  enum class MessageStatus { pending, delivered, failed };

  // The signed-in user's id, asked each time a state is projected (under the chat's lock: it must
  // not call into the chat).
  using Me = std::function<std::optional<std::string>()>;
  using Job = std::function<void()>;
  // Runs a job: at once, or later on some executor.
  using Schedule = std::function<void(Job)>;
  // Safe to call from any thread; called with the lock released.
  using Listener = std::function<void(const State&)>;
  // Removes one listener; harmless to call again, or after the chat is gone.
  using Cancel = std::function<void()>;
  using Loaded = std::expected<PartsPage, Tandry::TandryError>;
  using Load = std::function<Tandry::Runtime::Task<Loaded>(PartsQuery)>;
  using Read = std::expected<bool, Tandry::TandryError>;

  // Where a live chat's own work runs: its telling loop, hold timer and history reads start as
  // tasks on the executor; the hold timer sleeps and the race reads the time on the clock.
  struct Timing {
    Tandry::Runtime::Executor executor;
    std::shared_ptr<const Tandry::Runtime::Clock> clock;
    // The SDK's executor and real time.
    static Timing standard();
  };

  // A live chat of a topic: `replays` when it joined a durable topic with history. Each job of
  // its telling loop starts as a new task on the timing's executor.
  static std::shared_ptr<TDChat> make(Me me, bool replays, Timing timing = Timing::standard());
  // An ended chat of stored parts, folded as live events in the order given (parts that do not
  // decode are skipped, a repeated sequence number is taken once); `me` is the given id.
  static std::shared_ptr<TDChat> fromParts(const std::vector<Tandry::JSONValue>& parts, std::optional<std::string> me);
  // The state of such a chat.
  static State folded(const std::vector<Tandry::JSONValue>& parts, std::optional<std::string> me);
  // The one process-wide empty chat, ended, for holders that have no chat of their own.
  static const std::shared_ptr<TDChat>& sharedEmpty();

  ~TDChat();
  TDChat(const TDChat&) = delete;
  TDChat& operator=(const TDChat&) = delete;

  // The current state (projected once per change, then cached).
  State state();
  // Registers a listener, told once per telling pass (never with the state it already has when
  // registered, never on an ended chat).
  Cancel onChange(Listener listener);
  // A new stream: the current state first, then newer states only (keeping only the newest one
  // not read yet); it finishes after the final state when the chat ends.
  Tandry::Runtime::AsyncStream<State> updates();
  // One payload of the topic: JSON bytes; anything else is dropped without a trace.
  void hear(std::string_view data);
  // One chat event envelope; what does not decode as one is dropped.
  void hear(const Tandry::JSONValue& envelope);
  // Ends the chat once; later calls do nothing.
  void end();
  // Reads older history through `load`: one page by `limit` (or by neither: 300 events), or pages
  // until `turns` turns are read or history runs out. One read runs at a time; a caller while one
  // is in flight waits for its result. Gives whether older history is left.
  Tandry::Runtime::Task<Read> loadOlder(std::optional<std::int64_t> limit, std::optional<std::int64_t> turns,
                                        Load load);
  // Whether older history is left to read.
  bool hasOlder();

 private:
  struct Guts;
  struct ReadInFlight;
  TDChat(Me me, Schedule schedule, bool replays, Timing timing);

  using Told = std::function<void(const State&, std::int64_t version)>;
  // Asks for the telling loop when `tell`, and for the hold timer when `wait`.
  void follow(bool tell, bool wait);
  // One telling pass: the newest state to every listener, then a rest before the next look.
  void tellLoop();
  static Tandry::Runtime::Task<void> tellRest(std::weak_ptr<TDChat> chat,
                                              std::shared_ptr<const Tandry::Runtime::Clock> clock);
  static Tandry::Runtime::Task<void> holdTimer(std::weak_ptr<TDChat> chat,
                                               std::shared_ptr<const Tandry::Runtime::Clock> clock);
  static Tandry::Runtime::Task<void> readOlder(std::shared_ptr<TDChat> chat, std::optional<std::int64_t> limit,
                                               std::optional<std::int64_t> turns, Load load,
                                               std::shared_ptr<ReadInFlight> read);
  // Ends the core and runs the stream ends it gave with the final state.
  void finish();

  const Me me_;
  const Schedule schedule_;
  const Timing timing_;
  const std::unique_ptr<Guts> guts_;
};

}  // namespace Tandro
