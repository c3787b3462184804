#pragma once

#include "Tandro/Chat/ChatEvent.hpp"
#include "Tandro/Chat/ChatLog.hpp"
#include "Tandro/Chat/State.hpp"

#include <Tandry/Text/JSONValue.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace Tandro {

// One read of older history: from a cursor an earlier page gave, or before a sequence number.
struct TDChat::PartsQuery {
  std::optional<std::int64_t> before;
  std::optional<std::string> cursor;
  std::optional<std::int64_t> limit;
  std::optional<std::int64_t> turns;
  // With neither a limit nor turns, the page reads 300 events.
  static PartsQuery make(std::optional<std::int64_t> before, std::optional<std::string> cursor, std::optional<std::int64_t> limit,
                         std::optional<std::int64_t> turns) {
    if (!limit && !turns) limit = 300;
    return PartsQuery{before, std::move(cursor), limit, turns};
  }
  friend bool operator==(const PartsQuery&, const PartsQuery&) = default;
  auto members() const { return std::tie(before, cursor, limit, turns); }
};

// One page of older history: its parts in the envelope of live events, the cursor of the next
// older page (none when no older history is left) and how many turns it covered.
struct TDChat::PartsPage {
  std::vector<Tandry::JSONValue> parts;
  std::optional<std::string> nextCursor;
  std::optional<std::int64_t> turns;
  friend bool operator==(const PartsPage&, const PartsPage&) = default;
  auto members() const { return std::tie(parts, nextCursor, turns); }
};

// The merge of a chat's live events with pages of its history. Every event with a positive
// sequence number is taken into the log once, whichever way it comes first. When the chat joined
// a durable topic with history (`replays`), the topic may deliver again what the first page holds
// and what lies before it: a first page that comes before any live event opens a race, live
// events are held until it is known where they meet the page, and the race settles by taking the
// held events before the overlap as history, dropping the overlap and applying the rest live.
//
// A value without a lock: the chat runs every operation under its own lock. Operations read the
// time only from their `now` argument (the continuous clock, or virtual time in tests), never
// suspend and never fail; their flags tell the chat to tell its listeners or start the hold timer.
struct TDChat::Core {
  using Instant = std::chrono::steady_clock::time_point;
  // How long held events must be quiet before a race may settle, and the longest hold.
  static constexpr std::chrono::milliseconds quiet{150};
  static constexpr std::chrono::seconds longestHold{2};
  // How long the telling loop rests after telling a state before it looks for a newer one. It
  // stays the one telling meanwhile, so changes that come while it rests are told together and a
  // steady stream of events asks for no new loop: half a 60 Hz frame.
  static constexpr std::chrono::milliseconds tellRest{8};

  Core(bool replays, Instant now) : replays(replays), heldSince(now), lastHeld(now) {}

  ChatLog log;
  std::unordered_set<std::int64_t> seqs;
  std::unordered_set<std::string> unsequenced;
  std::int64_t pastTaken = 0;
  std::int64_t channelTaken = 0;
  bool replays = true;
  std::optional<std::int64_t> pagedFrom;
  std::optional<std::int64_t> pagedTo;
  bool racing = false;
  std::vector<ChatEvent> held;
  std::vector<ChatEvent> racedPages;
  Instant heldSince;
  Instant lastHeld;
  bool waiting = false;
  std::optional<std::int64_t> oldestLive;
  std::optional<std::string> olderCursor;
  bool olderDone = false;
  std::optional<State> snapshot;
  std::int64_t version = 0;
  std::int64_t told = 0;
  bool telling = false;
  bool ended = false;

  struct Heard {
    bool tell = false;
    bool wait = false;
  };
  struct Ticked {
    bool done = false;
    bool tell = false;
  };

  // One live event.
  Heard hear(const ChatEvent& event, Instant now);
  // One live event outside a race; the tell flag.
  bool apply(const ChatEvent& event);
  // One page of older history; the tell flag.
  bool takePage(const PartsPage& page);
  // Of events about to be folded as history, those not taken yet (and now recorded as taken).
  std::vector<ChatEvent> taken(const std::vector<ChatEvent>& events);
  // The next read of older history, none when there is nothing left to read.
  std::optional<PartsQuery> nextQuery(std::optional<std::int64_t> limit, std::optional<std::int64_t> turns) const;
  // The hold timer's step.
  Ticked tick(Instant now);
  // The race settled now (its tell flag), or none to keep holding.
  std::optional<bool> trySettle(Instant now);
  // Closes the race; the tell flag.
  bool settle();
  // Ends the chat; true when it ended now (false when it had ended before).
  bool end();
  // The cached state, projected for `me` when the log changed since.
  const State& state(const std::optional<std::string>& me);

 private:
  // After a change of the log: the cache is dropped, the version grows; true when a telling loop
  // must be asked for.
  bool changed();
  bool applyNow(const ChatEvent& event);
};

// Whether two events are the same event: by sequence number when either has a positive one,
// otherwise by what they carry (text, reset, history and voice events only).
bool sameEvent(const ChatEvent& a, const ChatEvent& b);
// "vclosed:" and the voice id for a voice closing without a sequence number; none otherwise.
std::optional<std::string> closingKey(const ChatEvent& event);

}  // namespace Tandro
