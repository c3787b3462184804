#pragma once

#include "TandryAnalytics/AnalyticsAPI/Client.hpp"
#include "TandryAnalytics/AnalyticsConsent.hpp"
#include "TandryAnalytics/AnalyticsMarks.hpp"
#include "TandryAnalytics/AnalyticsQueue.hpp"
#include "TandryAnalytics/AnalyticsStore.hpp"
#include "TandryAnalytics/AppReadings.hpp"
#include "TandryAnalytics/PerformanceTrace.hpp"

#include "Tandry/Configuration/AnalyticsOptions.hpp"
#include "Tandry/HTTP/NetworkSamples.hpp"
#include "Tandry/Runtime/Clock.hpp"
#include "Tandry/Runtime/Locked.hpp"
#include "Tandry/Runtime/Task.hpp"
#include "Tandry/Session/AuthEvent.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Tandry {
class TandryClient;
}

namespace TandryAnalytics {


// The analytics client of one SDK client. It takes events, screen views, measures and log lines
// under the user's consent, keeps what waits to be sent in "queue.json" (an event is there before
// capture returns), and uploads it: identify first, events in batches of at most 100, each screen
// view alone, samples in batches of 100. A batch keeps its idempotency key and stays in the file
// until the service answers it (2xx, 207, or a 4xx other than 408 and 429), so a batch cut off by
// a kill or refused with 5xx, 408 or 429 is sent again, with the same key, by a later flush or the
// next launch. Nothing is sent or kept without its category's consent; calls made after the
// client is gone do nothing. Every operation may be called from any thread.
class Analytics final : public MeasureSink, public std::enable_shared_from_this<Analytics> {
 public:
  using Properties = std::map<std::string, Tandry::JSONValue>;
  enum class Level { debug, info, warning, error };

  // What the object is made of; partsOf fills them from a client.
  struct Parts {
    std::function<bool()> alive;  // the client still exists
    AnalyticsConsent consent;
    std::shared_ptr<Tandry::TandryTransport> telemetry;
    std::shared_ptr<Tandry::TandryTransport> anonymousTelemetry;
    std::function<std::optional<std::string>()> installationId;
    std::function<bool()> installationKept;  // the installation identity was kept from before
    std::function<std::optional<std::string>()> storedUserId;
    std::function<Tandry::Runtime::Task<void>()> waitForSession;
    std::function<void(const std::string& name, const Properties& properties)> appEvent;
    std::string scope;  // the backend address as absolute text
    std::string publishableKey;
    std::optional<std::filesystem::path> base = AnalyticsStore::defaultBase();
    // The client's defaults file, which consent keeps its choices in too.
    std::shared_ptr<const Tandry::DefaultsFile> defaults;
    // Where the marks were kept before they moved to `defaults` (the client document's bundle
    // folder), when that is another folder: read once, while `defaults` holds no install mark.
    std::shared_ptr<const Tandry::DefaultsFile> formerDefaults;
    Tandry::AnalyticsOptions options = Tandry::AnalyticsOptions::allOn();
    AppReadings readings = AppReadings::standard();
    std::shared_ptr<const Tandry::Runtime::Clock> clock = Tandry::Runtime::systemClock();
    Tandry::Runtime::Executor executor;
    std::function<std::string()> timezone;  // the system's time zone identifier
    std::function<void()> timeRequests;     // starts the process's network sampling
    std::size_t flushAt = 20;
    std::chrono::milliseconds flushAfter{5000};
    std::size_t logLimit = 200;
    std::size_t queueLimit = 10'000;
    std::chrono::milliseconds requestTimeout{30'000};
  };
  static Parts partsOf(const std::shared_ptr<Tandry::TandryClient>& client);
  // Restores "queue.json", applies the consent at start, registers its consent listener and, in
  // an application, marks the launch. The session listener and the once hook are the client's
  // (of() sets them).
  static std::shared_ptr<Analytics> make(Parts parts);
  // The client's one analytics object, under the module key "analytics", made on first use.
  static std::shared_ptr<Analytics> of(const std::shared_ptr<Tandry::TandryClient>& client);
  ~Analytics() override;

  // --- Events, screens and people
  void capture(const std::string& name, const Properties& properties = {});
  void screen(const std::string& name, const Properties& properties = {});
  Tandry::Runtime::Task<void> identify(Properties traits = {});
  Tandry::Runtime::Task<void> peopleSet(Properties properties);
  Tandry::Runtime::Task<void> peopleSetOnce(Properties properties);
  Tandry::Runtime::Task<void> peopleUnset(std::vector<std::string> names);
  Tandry::Runtime::Task<void> peopleAdd(std::map<std::string, double> amounts);
  // Captures the event at most once per analytics session for the key.
  void captureOnce(const std::string& key, const std::string& event, const Properties& properties);

  // --- Measures, traces and logs
  void measure(const std::string& name, double valueMs, Measure kind,
               const std::map<std::string, std::string>& attributes) override;
  PerformanceTrace startTrace(const std::string& name);
  Tandry::Runtime::Task<void> recordRequest(std::string method, std::string endpoint, std::int64_t status,
                                            std::int64_t durationMs, std::optional<std::string> requestId,
                                            std::optional<std::string> error);
  void log(const std::string& text, Level level);
  Tandry::Runtime::Task<void> report(AnalyticsAPI::ConsoleBatch::Trigger trigger);
  void recordSample(const Tandry::NetworkSamples::Finished& sample);

  // --- Upload
  // One flush; returns at once when another runs.
  Tandry::Runtime::Task<void> flush();
  // Waits for a running flush to end, then flushes once more.
  Tandry::Runtime::Task<void> flushAndWait();

  // --- What the client tells it
  void consentChanged(const std::string& key, std::optional<Tandry::ConsentState> state);
  void sessionChanged(Tandry::AuthEvent event);

  // What is held now (a copy), the store and the process session id.
  AnalyticsQueue held();
  AnalyticsStore& store() { return store_; }
  const std::string& processSession() const { return processSession_; }

 private:
  explicit Analytics(Parts parts);
  void start();
  bool alive() const { return !parts_.alive || parts_.alive(); }
  bool granted(const char* key) const { return alive() && parts_.consent.granted(key); }
  double now() const;
  std::optional<std::string> distinctId(const std::string& anonymous) const;
  // The distinct id of a measure: the user, else the anonymous id from the file (none made).
  std::optional<std::string> measureDistinctId() const;
  AnalyticsStore::Touched touchSession(double at);
  void record(const std::string& name, const Properties& properties, double at);
  // Writes "queue.json" from what is held; false when the file could not be made to hold it (the
  // client gone, a failed write).
  bool persist();
  void scheduleFlush();
  void armTimer();
  void startFlush();
  void consentWithdrawn(const std::string& key);
  void markLaunch();
  void sendInstall();
  void installStep();
  void sendTimezone();
  static Tandry::Runtime::Task<void> reportTimezone(std::shared_ptr<Analytics> self, std::string zone);
  Tandry::Runtime::Task<bool> sendPeople(AnalyticsAPI::PeopleRequest request);
  Tandry::Runtime::Task<void> sendIdentify(std::string userId, Properties traits);
  // One flush; false when another was running, so none was made.
  Tandry::Runtime::Task<bool> flushOnce();
  Tandry::Runtime::Task<void> flushBody();
  // The batch in flight from before, else up to 100 new events under a new key.
  std::optional<AnalyticsQueue::Sending> takeBatch(double flushTime);
  // Lets an answered batch go; false when it stays to be sent again.
  bool settleBatch(const std::string& key, const std::optional<Tandry::TandryError>& failure);

  Parts parts_;
  AnalyticsStore store_;
  AnalyticsMarks marks_;
  AnalyticsAPI::Client api_;
  AnalyticsAPI::Client measures_;
  std::string processSession_;
  // What is held and what changed in it since "queue.json" was last written.
  struct Held {
    AnalyticsQueue queue;
    QueueChanges changes;
  };
  // Trims the queue to queueLimit, noting what went; answers how many items went.
  std::size_t capHeld(Held& held) const;
  Tandry::Locked<Held> held_;
  Tandry::Locked<bool> flushing_;
  Tandry::Locked<std::optional<Tandry::Runtime::TaskHandle>> timer_;
  // "queue.json" written in the order of its snapshots. Under it: the file's text, the changes
  // taken from held_ to apply to it, the consent it was made for and whether it was written.
  std::mutex writing_;
  QueueText text_;
  QueueChanges applying_;
  std::optional<std::pair<bool, bool>> madeFor_;
  bool written_ = false;
  std::mutex installing_;
  std::function<void()> removeConsentListener_;
};

}  // namespace TandryAnalytics
