#pragma once

#include "TandryAnalytics/AnalyticsAPI/EventsRecords.hpp"
#include "TandryAnalytics/AnalyticsAPI/PerformanceRecords.hpp"

#include "Tandry/Text/JSONValue.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

namespace TandryAnalytics {

// What waits to be sent, as "queue.json" keeps it: events, screen views and performance samples,
// the console log (in memory only) and whether an identify is owed (never kept). A batch a flush
// has taken stays under "sending" with its idempotency key until the service answers it, so a
// batch in flight when the process ends is sent again, with the same key, by the next launch.
struct AnalyticsQueue {
  using Record = std::map<std::string, Tandry::JSONValue>;
  struct Sending {
    std::string key;  // the batch's Idempotency-Key
    std::vector<AnalyticsAPI::CaptureRequest> events;
    friend bool operator==(const Sending&, const Sending&) = default;
  };

  std::vector<AnalyticsAPI::CaptureRequest> events;
  std::vector<AnalyticsAPI::ScreenRequest> screens;
  std::vector<AnalyticsAPI::PerfItem> samples;
  std::vector<Record> log;
  bool identify = false;
  std::vector<Sending> sending;

  // Events (waiting and in flight), screens and samples.
  std::size_t count() const;
  bool holdsNothingToSend() const { return count() == 0; }

  // The queue trimmed to the consent: without analytics no events or screens and samples
  // without identity; without performance no samples.
  void keep(bool analytics, bool performance);
  // The copy "queue.json" gets: trimmed as keep does, no log, identify false.
  AnalyticsQueue saved(bool analytics, bool performance) const;
  // Takes over the file's events, screens and batches in flight (with analytics) and samples
  // (with performance, anonymised without analytics); the log and identify stay.
  void adopt(AnalyticsQueue restored, bool analytics, bool performance);
  // Analytics withdrawn: events, screens and batches in flight go, identify is cleared, samples
  // lose their identity.
  void forgetPersonal();
  // Keeps the newest `limit` log records.
  void appendLog(Record record, std::size_t limit);
  // Drops the oldest items past `limit` (waiting events first, then samples, screens, batches in
  // flight); answers how many went.
  std::size_t cap(std::size_t limit);

  static AnalyticsAPI::PerfItem anonymised(AnalyticsAPI::PerfItem item);

  friend bool operator==(const AnalyticsQueue&, const AnalyticsQueue&) = default;
};

// What changed in a queue since its file was last written, noted by the queue's owner as it
// changes it (under the queue's lock): waiting events added at the end, with their text
// (eventText), and taken from the front, in the order they happened; whether the screens and
// samples or the batches in flight changed; or anything else (`whole`: the file is made again).
struct QueueChanges {
  struct Step {
    std::string added;       // an added event's text, or
    std::size_t taken = 0;   // how many waiting events left from the front
  };
  std::vector<Step> events;
  bool others = false;   // screens or samples
  bool sending = false;  // batches in flight
  bool whole = false;

  void add(std::string text) { events.push_back({.added = std::move(text)}); }
  void take(std::size_t count) {
    if (count > 0) events.push_back({.taken = count});
  }
  bool any() const { return !events.empty() || others || sending || whole; }
  // Nothing noted; the list keeps its room.
  void clear();
};

// The text of "queue.json" kept across writes, so that writing it after an event was added or
// taken costs that event's text, not the queue's: one buffer holds the file with the waiting
// events' texts in order (a text taken from the front leaves room that a later one reuses), and
// the rest (screens, samples, batches in flight) is made again only when it changed, a batch's
// text only when it is new. Its texts are those of encodeQueue for the saved copy of the queue
// (AnalyticsQueue::saved) it was told of. It has no lock of its own.
class QueueText {
 public:
  QueueText();
  // Everything made again from the saved copy of a queue.
  void rebuild(const AnalyticsQueue& saved);
  // The waiting events' changes; the screens and samples (from `rest`) when `others` changed,
  // and the batches in flight (`rest.sending`) when they did. The changes are left as they were.
  void apply(const QueueChanges& changes, const AnalyticsQueue& rest);
  // A waiting event added at the end, as eventText wrote it.
  void add(std::string_view event);
  // The first `count` waiting events gone.
  void take(std::size_t count);
  // The screens and samples of the saved copy (its events and batches are not read).
  void setOthers(const AnalyticsQueue& saved);
  // The batches in flight of the saved copy.
  void setSending(const std::vector<AnalyticsQueue::Sending>& batches);
  // The file, encodeQueue(saved): none when the saved copy holds nothing to send, empty when a
  // number is not finite. Valid until the next call.
  std::optional<std::string_view> text();
  // A waiting event given to rebuild could not be written: only a rebuild helps.
  bool broken() const { return eventsFailed_; }

 private:
  void cut();

  std::string buffer_;          // from begin_: '{"events":[' and the waiting events' texts
  std::size_t begin_ = 0;
  std::size_t end_ = 0;         // the end of the events' texts (text() puts the rest after it)
  std::deque<std::size_t> sizes_;  // each waiting event's text length, in order
  std::string others_;          // from the array's end through the screens
  std::size_t othersCount_ = 0;
  std::vector<std::pair<AnalyticsQueue::Sending, std::string>> batches_;
  std::string sending_;         // ',"sending":[...]' or nothing
  std::size_t sendingCount_ = 0;
  bool eventsFailed_ = false, othersFailed_ = false, sendingFailed_ = false;
};

// One event's text as the file holds it; none when a number is not finite.
std::optional<std::string> eventText(const AnalyticsAPI::CaptureRequest& event);

// The file's form: all five of events, screens, samples, log and identify are required ("sending"
// may be missing); an element its record does not accept makes the whole file unreadable.
std::string encodeQueue(const AnalyticsQueue& queue);
std::optional<AnalyticsQueue> decodeQueue(std::string_view bytes);

}  // namespace TandryAnalytics
