#pragma once

#include "TandryAnalytics/AnalyticsAPI/EventsRecords.hpp"
#include "TandryAnalytics/AnalyticsAPI/PerformanceRecords.hpp"

#include "Tandry/Text/JSONValue.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <map>
#include <optional>
#include <utility>
#include <string>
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

// The texts of waiting events written before, so that a file written after every capture encodes
// only the events it has not written yet. A text is used only for an event equal to the one it was
// made of. It has no lock of its own: its user writes one file at a time.
class EventTexts {
 public:
  // The waiting events as the file's "events" array; empty when a number is not finite.
  std::string array(const std::vector<AnalyticsAPI::CaptureRequest>& events);
  // The batches in flight as the file's "sending" array; empty when a number is not finite.
  std::string sending(const std::vector<AnalyticsQueue::Sending>& batches);

 private:
  using Known = std::vector<std::pair<AnalyticsAPI::CaptureRequest, std::string>>;
  // Appends the events' array to `text`, taking each text from `known` (from `at` on) when it is
  // there, and keeps every text in `next`; false when a number is not finite.
  static bool append(std::string& text, const std::vector<AnalyticsAPI::CaptureRequest>& events, Known& known,
                     std::size_t& at, Known& next);
  Known waiting_;
  Known inFlight_;
};

// The file's form: all five of events, screens, samples, log and identify are required ("sending"
// may be missing); an element its record does not accept makes the whole file unreadable.
std::string encodeQueue(const AnalyticsQueue& queue);
// encodeQueue(queue.saved(analytics, performance)) without copying the waiting events, their texts
// taken from `texts`; none when that copy holds nothing to send.
std::optional<std::string> encodeSaved(const AnalyticsQueue& queue, bool analytics, bool performance,
                                       EventTexts& texts);
std::optional<AnalyticsQueue> decodeQueue(std::string_view bytes);

}  // namespace TandryAnalytics
