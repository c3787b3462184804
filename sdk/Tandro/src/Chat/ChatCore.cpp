/*
 * Merges two sources of chat events into one log: the live channel through `hear`, and pages of
 * older history through `takePage`. When the first page arrives before any live event was applied,
 * the two may overlap, so live events are held until `settle` finds where they meet. `hear`
 * settles once the channel passes the page, and `tick` does so after a quiet spell. The sets seqs
 * and unsequenced are shared by both paths and keep repeated events out.
 */
#include "Tandro/Chat/ChatCore.hpp"

#include <algorithm>

namespace Tandro {

// A closing voice event without a number cannot be recognised by seq, so its voice id serves as
// the key: voice "a1" gives "vclosed:a1".
std::optional<std::string> closingKey(const ChatEvent& event) {
  auto* voice = std::get_if<TDChat::VoiceEvent>(&event.payload);
  if (!voice || voice->seq != 0 || voice->status != TDChat::VoiceStatus::closed) return std::nullopt;
  return "vclosed:" + voice->voiceId;
}

bool sameEvent(const ChatEvent& a, const ChatEvent& b) {
  // If either event has a number, the numbers alone decide, so 5 and 0 differ.
  if (a.seq() > 0 || b.seq() > 0) return a.seq() == b.seq();
  // Must come before the std::get calls, which throw when the payload types differ.
  if (a.kind() != b.kind()) return false;
  if (auto* text = std::get_if<ChatEvent::TextChunk>(&a.payload)) return *text == std::get<ChatEvent::TextChunk>(b.payload);
  if (auto* reset = std::get_if<ChatEvent::Reset>(&a.payload)) return *reset == std::get<ChatEvent::Reset>(b.payload);
  if (auto* history = std::get_if<ChatEvent::History>(&a.payload)) {
    const auto& other = std::get<ChatEvent::History>(b.payload);
    return history->part == other.part && history->parts == other.parts;
  }
  if (auto* voice = std::get_if<TDChat::VoiceEvent>(&a.payload)) return *voice == std::get<TDChat::VoiceEvent>(b.payload);
  return false;
}

// Returns true only when no notice is pending, so several changes share one. The snapshot and
// version are updated either way.
bool TDChat::Core::changed() {
  snapshot.reset();
  ++version;
  if (telling) return false;
  telling = true;
  return true;
}

// The reference is valid until the next changed(), which drops the snapshot.
const TDChat::State& TDChat::Core::state(const std::optional<std::string>& me) {
  if (!snapshot) snapshot = log.state(me);
  return *snapshot;
}

TDChat::Core::Heard TDChat::Core::hear(const ChatEvent& event, Instant now) {
  if (ended) return {};
  if (!racing) return {apply(event), false};
  if (held.empty()) heldSince = now;
  held.push_back(event);
  std::int64_t seq = event.seq();
  // With pagedTo at 40, event 38 stays held while 41 settles at once. `waiting` makes sure that
  // one tick is requested, not one per held event.
  if (seq < 1 || !pagedTo || seq <= *pagedTo) {
    lastHeld = now;
    if (waiting) return {};
    waiting = true;
    return {false, true};
  }
  // The channel has gone past the page: where the held events meet it is known.
  return {settle(), false};
}

bool TDChat::Core::apply(const ChatEvent& event) { return applyNow(event); }

bool TDChat::Core::applyNow(const ChatEvent& event) {
  std::int64_t seq = event.seq();
  if (seq > 0) {
    if (!seqs.insert(seq).second) return false;
    oldestLive = oldestLive ? std::min(*oldestLive, seq) : seq;
  } else if (auto key = closingKey(event)) {
    // The live event is applied whether or not the key is new; recording it keeps a later page
    // from adding the same closing.
    unsequenced.insert(*key);
  }
  ++channelTaken;
  log.at = log.next;
  log.next += 1;
  log.apply(event);
  return changed();
}

std::vector<ChatEvent> TDChat::Core::taken(const std::vector<ChatEvent>& events) {
  std::vector<ChatEvent> kept;
  kept.reserve(events.size());
  for (const auto& event : events) {
    std::int64_t seq = event.seq();
    if (seq > 0) {
      // A repeated event does not widen the paged range.
      if (!seqs.insert(seq).second) continue;
      pagedFrom = pagedFrom ? std::min(*pagedFrom, seq) : seq;
      pagedTo = pagedTo ? std::max(*pagedTo, seq) : seq;
    } else if (auto key = closingKey(event)) {
      if (!unsequenced.insert(*key).second) continue;
    }
    kept.push_back(event);
  }
  return kept;
}

bool TDChat::Core::takePage(const PartsPage& page) {
  if (ended) return false;
  // Has to be read before olderCursor is overwritten below.
  bool mayRace = channelTaken == 0 && !olderCursor;
  std::vector<ChatEvent> events;
  events.reserve(page.parts.size());
  for (const auto& part : page.parts)
    if (auto event = ChatEvent::decode(part)) events.push_back(std::move(*event));
  auto kept = taken(events);
  olderCursor = page.nextCursor;
  olderDone = !page.nextCursor.has_value();
  pastTaken += static_cast<std::int64_t>(kept.size());
  log.takeOlder(kept);
  if (mayRace && replays && pagedFrom) {
    racing = true;
    // The whole page is kept, repeated events included, since `settle` compares neighbours.
    racedPages = std::move(events);
  } else if (racing) {
    racedPages.insert(racedPages.end(), events.begin(), events.end());
  }
  return changed();
}

std::optional<TDChat::PartsQuery> TDChat::Core::nextQuery(std::optional<std::int64_t> limit, std::optional<std::int64_t> turns) const {
  if (ended || olderDone) return std::nullopt;
  // The cursor takes precedence over the oldest live seq.
  return PartsQuery::make(olderCursor ? std::nullopt : oldestLive, olderCursor, limit, turns);
}

TDChat::Core::Ticked TDChat::Core::tick(Instant now) {
  if (!racing || ended) {
    waiting = false;
    return {true, false};
  }
  // Each held event without proof of a meeting point renews lastHeld, so a burst postpones
  // settling.
  if (now - lastHeld < quiet) return {};
  auto settled = trySettle(now);
  if (!settled) return {};
  waiting = false;
  return {true, *settled};
}

std::optional<bool> TDChat::Core::trySettle(Instant now) {
  bool anySequenced = false;
  for (const auto& event : held) {
    std::int64_t seq = event.seq();
    if (seq <= 0) continue;
    anySequenced = true;
    // The history already has it, or it is not older than the page: the meeting point is known.
    if (seqs.contains(seq) || !pagedFrom || seq >= *pagedFrom) return settle();
  }
  // Without any number there is nothing to compare, so waiting would not help.
  if (!anySequenced) return settle();
  // Everything held is older than the page and not taken: wait a while for the channel to catch up.
  if (now - heldSince < longestHold) return std::nullopt;
  return settle();
}

bool TDChat::Core::settle() {
  racing = false;
  // The lists are emptied first, and with racing off, `hear` applies events directly again.
  std::vector<ChatEvent> events = std::move(held);
  std::vector<ChatEvent> pages = std::move(racedPages);
  held.clear();
  racedPages.clear();
  bool tell = false;

  // The anchor: the first held event that history has, and the page event of the same seq.
  std::optional<std::size_t> anchorHeld;
  std::optional<std::size_t> anchorPage;
  for (std::size_t index = 0; index < events.size() && !anchorHeld; ++index) {
    std::int64_t seq = events[index].seq();
    if (seq > 0 && seqs.contains(seq)) {
      anchorHeld = index;
      for (std::size_t at = 0; at < pages.size(); ++at)
        if (pages[at].seq() == seq) {
          anchorPage = at;
          break;
        }
    }
  }

  std::vector<ChatEvent> older;
  std::vector<ChatEvent> newer;
  if (anchorHeld && anchorPage) {
    std::size_t a = *anchorHeld;
    std::size_t p = *anchorPage;
    // Widen the overlap both ways from the anchor. Held [t1, t2, 5, t3, 6] against page [t2, 5,
    // t3] leaves t1 as older and 6 as newer.
    std::size_t before = 0;
    while (before < a && before < p && sameEvent(events[a - 1 - before], pages[p - 1 - before])) ++before;
    std::size_t end = a;
    std::size_t pageAt = p;
    while (end < events.size() && pageAt < pages.size() && sameEvent(events[end], pages[pageAt])) {
      ++end;
      ++pageAt;
    }
    older.assign(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(a - before));
    newer.assign(events.begin() + static_cast<std::ptrdiff_t>(end), events.end());
  } else {
    // No meeting point: split by age against the page's lowest seq.
    std::optional<std::int64_t> firstSeq;
    for (const auto& event : events)
      if (event.seq() > 0) {
        firstSeq = event.seq();
        break;
      }
    // Unnumbered events follow the current side, which flips once. With pagedFrom 10, [t1, 8, t2,
    // 12, t3] splits after t2.
    bool olderSide = firstSeq && pagedFrom && *firstSeq < *pagedFrom;
    for (auto& event : events) {
      std::int64_t seq = event.seq();
      if (seq <= 0) {
        (olderSide ? older : newer).push_back(std::move(event));
      } else if (olderSide && seq < *pagedFrom) {
        older.push_back(std::move(event));
      } else {
        olderSide = false;
        newer.push_back(std::move(event));
      }
    }
  }

  if (!older.empty()) {
    auto kept = taken(older);
    pastTaken += static_cast<std::int64_t>(kept.size());
    log.takeOlder(kept);
    tell = changed();
    std::optional<std::int64_t> lowest;
    for (const auto& event : older)
      if (event.seq() > 0) lowest = lowest ? std::min(*lowest, event.seq()) : event.seq();
    if (lowest) {
      // The next read of older history starts before what the channel delivered.
      oldestLive = lowest;
      // nextQuery prefers the cursor, so it must go for oldestLive to take effect.
      olderCursor.reset();
    }
  }
  for (const auto& event : newer)
    if (applyNow(event)) tell = true;
  return tell;
}

bool TDChat::Core::end() {
  if (ended) return false;
  ended = true;
  racing = false;
  held.clear();
  racedPages.clear();
  return true;
}

}  // namespace Tandro
