/*
 * Gathers usage events, screen views and performance samples as far as the user's consents allow,
 * mirrors them in a queue file and uploads them. The recording methods check consent, add to the
 * queue under held_, call persist() to bring the file up to date, and let scheduleFlush() choose
 * between a flush now and a timer. A flush sends events first, then screens, then samples, and
 * flushing_ admits one flush at a time. Identify calls, person properties, request traces and
 * console reports are sent directly and are not queued for another try. Locks nest in one order:
 * installing_, then writing_, then held_; persist() must therefore not be called while held_ is
 * locked.
 */
#include "TandryAnalytics/Analytics.hpp"

#include "TandryAnalytics/AnalyticsTime.hpp"
#include "TandryAnalytics/AnalyticsTransports.hpp"
#include "Tandry/HTTP/NetworkSamples.hpp"

#include "Tandry/Client/TandryClient.hpp"
#include "Tandry/Console/Redaction.hpp"
#include "Tandry/Runtime/SharedContext.hpp"
#include "Tandry/Runtime/SystemLog.hpp"
#include "Tandry/Secure/Installation.hpp"

#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace TandryAnalytics {

using namespace Tandry;
using namespace std::chrono_literals;

namespace {

// The most items one upload carries, for events and for performance samples alike: 250 waiting
// events leave as 100, 100 and 50.
constexpr std::size_t batchSize = 100;
// In code points, applied to a request trace's endpoint after redaction.
constexpr std::size_t endpointLimit = 512;
// In code points, applied to a log record's text after redaction.
constexpr std::size_t logTextLimit = 4096;

// Every upload with a deadline of its own, so a hung request never holds the flush.
class Deadlined final : public TandryTransport {
 public:
  // The limit is a duration; it becomes a point in time at each send, so one instance serves any
  // number of calls.
  Deadlined(std::shared_ptr<TandryTransport> next, std::chrono::milliseconds limit)
      : next_(std::move(next)), limit_(limit) {}
  Runtime::Task<std::expected<TandryReply, TandryError>> send(const TandryCall& call) override {
    // The caller's call is const, so the deadline goes on a copy. The copy lives in this
    // coroutine's frame and so outlasts the awaited send.
    TandryCall limited = call;
    limited.setDeadline(std::chrono::steady_clock::now() + limit_);
    co_return co_await next_->send(limited);
  }

 private:
  std::shared_ptr<TandryTransport> next_;
  std::chrono::milliseconds limit_;
};

// The first `limit` characters (code points) of a UTF-8 text.
std::string firstCharacters(const std::string& text, std::size_t limit) {
  // Counts the bytes that begin a character and passes over UTF-8 continuation bytes (binary
  // 10xxxxxx). The cut falls where the first character too many begins, so no character is split.
  // With a limit of 2, "aéb" counts 'a' and the first byte of 'é', skips its second byte, and at
  // 'b' returns the first 3 bytes. A text within the limit comes back whole.
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) {
      if (count == limit) return text.substr(0, at);
      ++count;
    }
  }
  return text;
}

// Tries the TZ variable, the target of /etc/localtime, then the first line of /etc/timezone, and
// falls back to "UTC". The first one that gives a name wins.
std::string systemTimezone() {
  // An empty TZ counts as unset. POSIX allows a leading colon, which is not part of the name:
  // ":Europe/Paris" gives "Europe/Paris".
  if (const char* zone = std::getenv("TZ"); zone && *zone) return *zone == ':' ? zone + 1 : zone;
  std::error_code error;
  auto target = std::filesystem::read_symlink("/etc/localtime", error).string();
  // 9 is the length of "zoneinfo/", so "/usr/share/zoneinfo/Europe/Paris" gives "Europe/Paris".
  // Where /etc/localtime is a plain file and not a link, read_symlink sets the error and the next
  // source is tried.
  if (auto at = target.find("zoneinfo/"); !error && at != std::string::npos) return target.substr(at + 9);
  std::ifstream file("/etc/timezone");
  std::string line;
  if (std::getline(file, line) && !line.empty()) return line;
  return "UTC";
}

// Whether the service has answered a batch for good: any 2xx (an undecodable one included), and
// refusals other than time-outs and rate limits. Everything else is tried again later.
bool answered(const TandryError& error) {
  // An error with a 2xx status means the service replied and the reply could not be used; sending
  // the batch again would risk counting its events twice.
  if (error.status >= 200 && error.status < 300) return true;
  // A 400 would be refused again in the same way, so the batch is given up and does not block
  // those behind it. 408, 429 and 503 leave it queued.
  return error.status >= 400 && error.status < 500 && error.status != 408 && error.status != 429;
}

}  // namespace

// --- Construction

Analytics::Parts Analytics::partsOf(const std::shared_ptr<TandryClient>& client) {
  // The closures made here hold the client and its installation weakly, so they do not prolong the
  // life of either. Each locks its pointer when called and answers with nothing, false or no
  // action once the owner is gone; alive turns false in the same way.
  Parts parts;
  std::weak_ptr<TandryClient> weak = client;
  parts.alive = [weak] { return !weak.expired(); };
  parts.consent = AnalyticsConsent::of(client->consent());
  parts.telemetry = client->telemetry();
  parts.anonymousTelemetry = client->anonymousTelemetry();
  std::weak_ptr<Installation> installation = client->installation();
  parts.installationId = [installation]() -> std::optional<std::string> {
    auto held = installation.lock();
    if (!held) return std::nullopt;
    return held->id();
  };
  parts.installationKept = [installation] {
    auto held = installation.lock();
    return held && held->origin() == Installation::Origin::kept;
  };
  parts.storedUserId = [weak]() -> std::optional<std::string> {
    auto held = weak.lock();
    return held ? held->storedUserId() : std::nullopt;
  };
  parts.waitForSession = [weak]() -> Runtime::Task<void> {
    if (auto held = weak.lock()) co_await held->currentSession();
  };
  parts.appEvent = [weak](const std::string& name, const Properties& properties) {
    if (auto held = weak.lock()) held->appEvent(name, properties);
  };
  const auto& configuration = client->configuration();
  parts.scope = configuration.url.absoluteString();
  parts.publishableKey = configuration.publishableKey;
  parts.defaults = client->defaults();
  // The folder the bundle name leads to is kept as a second source of marks only when it differs
  // from the one the client uses, or when the client has no defaults. markLaunch() reads it so
  // that an existing installation is not taken for a new one.
  auto former = DefaultsFile::folderFor(configuration.appBundle.value_or(std::string("studio.tandry")));
  if (!parts.defaults || former != parts.defaults->folder()) parts.formerDefaults = std::make_shared<DefaultsFile>(former);
  parts.options = configuration.analytics;
  parts.executor = Runtime::sharedExecutor();
  // Only handed over here, not run: start() calls it if performance consent is already given,
  // consentChanged() when it is granted later.
  parts.timeRequests = [] { Tandry::NetworkSamples::install(); };
  return parts;
}

// start() takes weak_from_this(), which is empty until a shared_ptr owns the object. It therefore
// runs after construction and cannot move into the constructor.
std::shared_ptr<Analytics> Analytics::make(Parts parts) {
  std::shared_ptr<Analytics> made(new Analytics(std::move(parts)));
  made->start();
  return made;
}

std::shared_ptr<Analytics> Analytics::of(const std::shared_ptr<TandryClient>& client) {
  return client->module<Analytics>("analytics", [&] {
    // Both listeners below hold the new object weakly, so being registered with the client does
    // not keep it alive, and a late call finds nothing to do.
    auto made = make(partsOf(client));
    std::weak_ptr<Analytics> weak = made;
    client->onSessionChange([weak](AuthEvent event, const std::optional<Session>&) {
      if (auto held = weak.lock()) held->sessionChanged(event);
    });
    client->setCaptureOnce([weak](const std::string& key, const std::string& name, const Properties& properties) {
      if (auto held = weak.lock()) held->captureOnce(key, name, properties);
    });
    return made;
  });
}

// Sets up two upload routes, each with its own deadline per request. api_ goes through the
// telemetry transport with the installation label; measures_ switches between the telemetry and
// the anonymous transport by analytics consent. The other initialisers read parts_, so it must
// stay declared before them in the class. The lambdas capture copies of the consent and id
// sources, not this, so they stay valid if a transport outlives the object.
Analytics::Analytics(Parts parts)
    : parts_(std::move(parts)),
      store_(parts_.scope, parts_.base),
      marks_(parts_.scope, parts_.defaults),
      api_(std::make_shared<Labelled>(std::make_shared<Deadlined>(parts_.telemetry, parts_.requestTimeout),
                                      [consent = parts_.consent, id = parts_.installationId] {
                                        // Without analytics consent, or without a source for the
                                        // id, there is no label and the request goes out without
                                        // the header.
                                        return consent.granted(ConsentKeys::analytics) && id ? id()
                                                                                             : std::nullopt;
                                      })),
      measures_(std::make_shared<Either>(std::make_shared<Deadlined>(parts_.telemetry, parts_.requestTimeout),
                                         std::make_shared<Deadlined>(parts_.anonymousTelemetry, parts_.requestTimeout),
                                         [consent = parts_.consent] { return consent.granted(ConsentKeys::analytics); })),
      processSession_(newSessionId()) {
  // Parts may leave these two unset; the rest of the class calls them without a check.
  if (!parts_.executor) parts_.executor = Runtime::sharedExecutor();
  if (!parts_.timezone) parts_.timezone = systemTimezone;
}

// The order matters: the former run's queue is restored before markLaunch() can record new events,
// and the consent listener is in place before launch work begins. The timer comes last, when the
// queue's count is known.
void Analytics::start() {
  const bool analytics = granted(ConsentKeys::analytics);
  const bool performance = granted(ConsentKeys::performance);
  if (store_.directory()) {
    // A missing or undecodable file leaves the queue as it is, and start-up goes on.
    if (auto bytes = store_.read(AnalyticsStore::queueFile)) {
      if (auto restored = decodeQueue(*bytes)) {
        // The consents may have changed since the file was written, so adopt gets the present
        // ones. Marking the whole queue as changed makes the next persist() rebuild the file's
        // text instead of adding to a text that never held these items.
        held_.withLock([&](Held& held) {
          held.queue.adopt(std::move(*restored), analytics, performance);
          held.changes.whole = true;
        });
        // With a consent missing, the old file may hold items that may no longer be kept. It goes
        // at once and does not wait for the next write.
        if (!(analytics && performance)) store_.remove(AnalyticsStore::queueFile);
      }
    }
  }
  // Covers a consent that was withdrawn or lost while the application was not running, when no
  // listener could react.
  if (!analytics) store_.forgetIdentity();
  if (parts_.consent.onChange) {
    std::weak_ptr<Analytics> weak = weak_from_this();
    removeConsentListener_ = parts_.consent.onChange([weak](const std::string& key, std::optional<ConsentState> state) {
      if (auto held = weak.lock()) held->consentChanged(key, state);
    });
  }
  // An extension of the application neither records install and update marks nor samples requests.
  if (parts_.readings.inApp) {
    markLaunch();
    if (parts_.options.network) {
      std::weak_ptr<Analytics> weak = weak_from_this();
      // The address of this object is the owner under which the destructor removes the entry.
      // Consent is asked anew for each request, so a withdrawal takes effect without
      // unregistering.
      Tandry::NetworkSamples::add(parts_.scope + " " + parts_.publishableKey, this,
                          {.wants = [weak] {
                             auto held = weak.lock();
                             return held && held->granted(ConsentKeys::performance);
                           },
                           .told = [weak](const Tandry::NetworkSamples::Finished& sample) {
                             if (auto held = weak.lock()) held->recordSample(sample);
                           }});
      // Timing is not switched on without consent; a later grant does it in consentChanged().
      if (performance && parts_.timeRequests) parts_.timeRequests();
    }
  }
  // What a killed run left unsent goes out soon.
  if (held().count() > 0) armTimer();
}

// The sample entry is removed by the same address start() registered. The timer's task holds the
// object weakly, so cancelling it here ends a wait that no longer has a purpose.
Analytics::~Analytics() {
  Tandry::NetworkSamples::remove(this);
  store_.settle();
  timer_.withLock([](auto& timer) {
    if (timer) timer->cancel();
  });
}

double Analytics::now() const { return milliseconds(parts_.clock->wallNow()); }

// The stored user id wins over the anonymous one. The result is never empty, which screen() relies
// on when it dereferences it.
std::optional<std::string> Analytics::distinctId(const std::string& anonymous) const {
  if (auto user = parts_.storedUserId ? parts_.storedUserId() : std::nullopt) return user;
  return anonymous;
}

// Without analytics consent a measure names nobody. With it, the anonymous id is only looked up as
// stored, and measuring does not touch the session.
std::optional<std::string> Analytics::measureDistinctId() const {
  if (!granted(ConsentKeys::analytics)) return std::nullopt;
  if (auto user = parts_.storedUserId ? parts_.storedUserId() : std::nullopt) return user;
  return store_.storedAnonymousId();
}

// A copy taken under the lock; other threads may change the queue as soon as it is returned.
AnalyticsQueue Analytics::held() {
  return held_.withLock([](const Held& held) { return held.queue; });
}

// --- Capture, screens and identity

AnalyticsStore::Touched Analytics::touchSession(double at) {
  // Continues or begins the session and queues "$session_start" ahead of whatever the caller is
  // about to add. Callers must have checked analytics consent, and must call persist() afterwards
  // because this does not write the file.
  auto touched = store_.touch(at);
  if (touched.isNew && parts_.options.sessionStart) {
    AnalyticsAPI::CaptureRequest start{.appVersion = parts_.readings.appVersion(),
                                       .distinctId = distinctId(touched.anonymous),
                                       .event = "$session_start",
                                       .sessionId = touched.session,
                                       .timestamp = at};
    // The text is made before the lock is taken. Event and text are then added under one lock, so
    // the change list stays in step with the queue.
    if (auto text = eventText(start))
      held_.withLock([&](Held& held) {
        held.queue.events.push_back(std::move(start));
        held.changes.add(std::move(*text));
      });
  }
  return touched;
}

void Analytics::capture(const std::string& name, const Properties& properties) { record(name, properties, now()); }

// `at` is the time the event is stamped with and may lie in the past, as for "$install". The
// session is touched with the present time, so an old stamp does not affect it.
void Analytics::record(const std::string& name, const Properties& properties, double at) {
  if (!alive()) return;
  // The client is told before consent is checked: it hears of events that analytics itself will
  // not keep.
  if (parts_.appEvent) parts_.appEvent(name, properties);
  if (!granted(ConsentKeys::analytics)) return;
  auto touched = touchSession(now());
  AnalyticsAPI::CaptureRequest event{.appVersion = parts_.readings.appVersion(),
                                     .distinctId = distinctId(touched.anonymous),
                                     .event = name,
                                     .properties = properties.empty() ? std::nullopt : std::optional(properties),
                                     .sessionId = touched.session,
                                     .timestamp = at};
  // The event's text is made here, outside every lock; one JSON cannot carry is not kept, lest
  // the file that holds the queue be one no reader takes.
  std::size_t dropped = 0;
  // An event without a text is logged and left out, yet the session it touched stands and
  // persist() still runs, which saves a "$session_start" that may just have been queued.
  if (auto text = eventText(event))
    dropped = held_.withLock([&](Held& held) {
      held.queue.events.push_back(std::move(event));
      held.changes.add(std::move(*text));
      // Capped under the same lock as the addition, so no other thread sees the queue over its
      // limit because of this event. The count is logged once the lock is released.
      return capHeld(held);
    });
  else
    SystemLog::write(SystemLog::Level::error, "analytics",
                     "the event " + name + " holds a number that is not finite and is not kept");
  if (dropped > 0)
    SystemLog::write(SystemLog::Level::info, "analytics",
                     "the analytics queue holds " + std::to_string(parts_.queueLimit) + " items at most: the oldest " +
                         std::to_string(dropped) + " went unsent");
  // Written first, then scheduled, so the event is already in the file when a flush picks it up.
  persist();
  scheduleFlush();
}

void Analytics::screen(const std::string& name, const Properties& properties) {
  if (!alive()) return;
  if (parts_.appEvent) {
    // The client gets the name as a property, on a copy. The queued request carries the name in
    // its own field and the caller's properties as given.
    auto told = properties;
    told["screen_name"] = JSONValue::string(name);
    parts_.appEvent("$screen", told);
  }
  if (!granted(ConsentKeys::analytics)) return;
  // As with events, a screen JSON cannot carry is not kept: the queue's file could not be written.
  if (!carriedAsJSON(properties)) {
    // Checked before the session is touched, so a screen that is not kept starts no session.
    SystemLog::write(SystemLog::Level::error, "analytics",
                     "the screen " + name + " holds a number that is not finite and is not kept");
    return;
  }
  const double at = now();
  auto touched = touchSession(at);
  AnalyticsAPI::ScreenRequest view{.distinctId = *distinctId(touched.anonymous),
                                   .properties = properties.empty() ? std::nullopt : std::optional(properties),
                                   .screenName = name,
                                   .sessionId = touched.session,
                                   .timestamp = at};
  held_.withLock([&](Held& held) {
    held.queue.screens.push_back(std::move(view));
    held.changes.others = true;
  });
  persist();
  scheduleFlush();
}

// Records an event for a key that is not yet marked. The first check lets a known key return
// without touching the session; markOnce(), which needs the session's id, then decides. The mark
// is made before the event is recorded.
void Analytics::captureOnce(const std::string& key, const std::string& event, const Properties& properties) {
  if (!granted(ConsentKeys::analytics)) return;
  const double at = now();
  if (store_.knownOnce(key, at)) return;
  auto touched = touchSession(at);
  if (store_.markOnce(key, touched.session, at)) record(event, properties, at);
}

// Does nothing without consent or a stored user. It waits for a whole flush first, so events
// queued earlier are offered to the service before the identity that ties them to the user.
Runtime::Task<void> Analytics::identify(Properties traits) {
  if (!granted(ConsentKeys::analytics)) co_return;
  auto user = parts_.storedUserId ? parts_.storedUserId() : std::nullopt;
  if (!user) co_return;
  // A sign-in may have left an identify pending. Cleared here, or the flush below would send one
  // without traits just before this one.
  held_.withLock([](Held& held) { held.queue.identify = false; });
  co_await flushAndWait();
  co_await sendIdentify(*user, std::move(traits));
}

// Joins the stored anonymous id to the user id. The reply is not looked at, so nothing is repeated
// on failure.
Runtime::Task<void> Analytics::sendIdentify(std::string userId, Properties traits) {
  const double at = now();
  AnalyticsAPI::IdentifyRequest request{.anonymousId = store_.anonymousId(),
                                        .distinctId = std::move(userId),
                                        .sentAt = at,
                                        .timestamp = at,
                                        .traits = traits.empty() ? std::nullopt : std::optional(std::move(traits))};
  co_await api_.identify(std::move(request), std::nullopt, parts_.readings.appVersion(), std::string(platformHeader),
                         osVersion());
}

// Sends a change of person properties straight away and answers true only when the service
// accepted it. False also covers a client that is gone and missing consent.
Runtime::Task<bool> Analytics::sendPeople(AnalyticsAPI::PeopleRequest request) {
  if (!alive()) co_return false;
  if (parts_.waitForSession) co_await parts_.waitForSession();
  // Asked after the wait, because consent can be withdrawn while the session is being awaited.
  if (!granted(ConsentKeys::analytics)) co_return false;
  auto user = parts_.storedUserId ? parts_.storedUserId() : std::nullopt;
  // The anonymous id is filled in only when no user is stored; otherwise the field stays unset.
  if (!user) request.distinctId = store_.anonymousId();
  auto at = wholeMilliseconds(parts_.clock->wallNow());
  request.sentAt = at;
  request.timestamp = at;
  auto sent = co_await api_.setPersonProperties(std::move(request));
  co_return sent.has_value();
}

// Like the three calls that follow, it fills one field of the request and drops the answer of
// sendPeople(). Only the time zone report uses that answer.
Runtime::Task<void> Analytics::peopleSet(Properties properties) {
  AnalyticsAPI::PeopleRequest request;
  request.set = std::move(properties);
  co_await sendPeople(std::move(request));
}
Runtime::Task<void> Analytics::peopleSetOnce(Properties properties) {
  AnalyticsAPI::PeopleRequest request;
  request.setOnce = std::move(properties);
  co_await sendPeople(std::move(request));
}
Runtime::Task<void> Analytics::peopleUnset(std::vector<std::string> names) {
  AnalyticsAPI::PeopleRequest request;
  request.unset = std::move(names);
  co_await sendPeople(std::move(request));
}
Runtime::Task<void> Analytics::peopleAdd(std::map<std::string, double> amounts) {
  Properties add;
  // The request carries JSON values, so each amount is wrapped as a number under its property
  // name.
  for (const auto& [name, amount] : amounts) add[name] = JSONValue::number(amount);
  AnalyticsAPI::PeopleRequest request;
  request.add = std::move(add);
  co_await sendPeople(std::move(request));
}

// --- Automatic events and marks

void Analytics::markLaunch() {
  // Marks from the former folder are adopted only while there is no install mark, and before a new
  // one is made. Otherwise an installation that moved folders would be reported as new.
  if (parts_.formerDefaults && !marks_.install()) marks_.adopt(*parts_.formerDefaults);
  // Still no mark means a first launch. An installation id that was kept while the marks were lost
  // points to a reinstall.
  if (!marks_.install())
    marks_.setInstall({.at = now(), .reinstall = parts_.installationKept && parts_.installationKept(), .sent = false});
  sendInstall();
  if (auto version = parts_.readings.appVersion()) {
    // A first launch has no previous version, so the version is stored without an event. With
    // "1.2" stored and "1.3" running, "$app_updated" is recorded with both.
    auto previous = marks_.version();
    if (previous != version) {
      if (previous && parts_.options.appUpdated)
        record("$app_updated",
               {{"$previous_version", JSONValue::string(*previous)}, {"$version", JSONValue::string(*version)}}, now());
      // Stored even if the event was switched off or consent was missing, so each update is
      // considered once, at the first launch that sees it.
      marks_.setVersion(*version);
    }
  }
  sendTimezone();
}

// Called at launch and again when analytics is granted, so an install made before consent is still
// reported. Without consent for ads measurement no token is asked for, and the step runs on the
// caller's thread.
void Analytics::sendInstall() {
  if (!parts_.options.install || !granted(ConsentKeys::analytics)) return;
  if (!granted(ConsentKeys::adsMeasurement)) {
    installStep();
    return;
  }
  // The attribution token may take time: asked off the caller's thread.
  std::weak_ptr<Analytics> weak = weak_from_this();
  Runtime::spawn(parts_.executor, [weak]() -> Runtime::Task<void> {
    if (auto held = weak.lock()) held->installStep();
    co_return;
  });
}

void Analytics::installStep() {
  // One at a time: "$install" is queued once even when start-up and a grant race, and its mark
  // says sent only once the event is in the queue.
  std::lock_guard lock(installing_);
  // Read under the lock: of two racing calls, the second sees the mark the first has set to sent
  // and returns.
  auto mark = marks_.install();
  if (!mark || mark->sent || !granted(ConsentKeys::analytics)) return;
  Properties properties;
  if (mark->reinstall) properties["$reinstall"] = JSONValue::boolean(true);
  // Consent is asked again here, since it can change between the spawn and this step.
  if (granted(ConsentKeys::adsMeasurement) && parts_.readings.attributionToken)
    if (auto token = parts_.readings.attributionToken()) properties["$apple_ads_token"] = JSONValue::string(*token);
  // Stamped with the time kept in the mark. If consent comes three days after the first launch,
  // the event still carries the time of that launch.
  record("$install", properties, mark->at);
  mark->sent = true;
  marks_.setInstall(*mark);
}

void Analytics::sendTimezone() {
  if (!parts_.options.timezone || !granted(ConsentKeys::analytics)) return;
  const auto zone = parts_.timezone();
  // The zone is reported only when it differs from the last one the service accepted.
  if (marks_.timezone() == zone) return;
  std::weak_ptr<Analytics> weak = weak_from_this();
  // The weak pointer is locked when the task starts. From then on reportTimezone() holds the
  // object through its own parameter, which lives in the coroutine's frame.
  Runtime::spawn(parts_.executor, [weak, zone] { return reportTimezone(weak.lock(), zone); });
}

Runtime::Task<void> Analytics::reportTimezone(std::shared_ptr<Analytics> self, std::string zone) {
  if (!self) co_return;
  AnalyticsAPI::PeopleRequest request;
  request.set = Properties{{"$timezone", JSONValue::string(zone)}};
  const bool sent = co_await self->sendPeople(std::move(request));
  // Marked only after success. A failed report leaves the old mark, so the next launch or grant of
  // analytics tries again.
  if (sent) self->marks_.setTimezone(zone);
}

// --- Measures, traces and logs

void Analytics::measure(const std::string& name, double valueMs, Measure kind,
                        const std::map<std::string, std::string>& attributes) {
  // Performance consent alone is enough to keep a measure; analytics consent only decides whether
  // it names someone. A clock outside the 64-bit range drops it, as the item needs a whole
  // timestamp.
  if (!granted(ConsentKeys::performance)) return;
  auto at = wholeMilliseconds(parts_.clock->wallNow());
  if (!at) return;
  // A value that is negative, infinite or not a number is recorded as 0, which JSON can carry: -3
  // becomes 0, while 12.5 stays 12.5.
  AnalyticsAPI::PerfItem item{.attrs = attributes.empty() ? std::nullopt : std::optional(attributes),
                              .distinctId = measureDistinctId(),
                              .name = name,
                              .rowId = lowerUUID(),
                              .timestamp = *at,
                              .traceType = std::string(rawValue(kind)),
                              .value = std::isfinite(valueMs) && valueMs > 0 ? valueMs : 0};
  held_.withLock([&](Held& held) {
    held.queue.samples.push_back(std::move(item));
    held.changes.others = true;
    capHeld(held);
  });
  persist();
  scheduleFlush();
}

PerformanceTrace Analytics::startTrace(const std::string& name) {
  // This object is the trace's sink, so a stopped trace ends in measure() and meets the consent
  // that holds at that moment.
  return PerformanceTrace(name, shared_from_this(), parts_.clock);
}

void Analytics::recordSample(const Tandry::NetworkSamples::Finished& sample) {
  if (!granted(ConsentKeys::performance)) return;
  // Requests to the backend's own analytics routes are passed over. Without this each upload would
  // yield a sample, and that sample another upload.
  if (Tandry::NetworkSamples::sameOrigin(sample.url, parts_.scope) && Tandry::NetworkSamples::pathOf(sample.url).starts_with("/analytics/"))
    return;
  auto at = wholeMilliseconds(parts_.clock->wallNow());
  if (!at) return;
  const bool analytics = granted(ConsentKeys::analytics);
  // The request id could link the sample to other records, so it is left out without analytics
  // consent, as is the distinct id.
  AnalyticsAPI::PerfItem item{.attrs = std::map<std::string, std::string>{{"status", std::to_string(sample.status)}},
                              .distinctId = measureDistinctId(),
                              .name = Tandry::NetworkSamples::label(sample),
                              .requestId = analytics ? sample.requestId : std::nullopt,
                              .rowId = lowerUUID(),
                              .timestamp = *at,
                              .traceType = "network",
                              .value = sample.durationMs > 0 ? sample.durationMs : 0};
  // Asked again just before queuing, because a withdrawal clears the samples and one built in the
  // meantime must not slip in after it.
  if (!granted(ConsentKeys::performance)) return;
  const std::size_t count = held_.withLock([&](Held& held) {
    held.queue.samples.push_back(std::move(item));
    held.changes.others = true;
    capHeld(held);
    return held.queue.count();
  });
  // A sample alone neither writes the file nor arms the timer. It waits for the next write or
  // flush, unless the queue has reached the size that starts one.
  if (count >= parts_.flushAt) startFlush();
}

Runtime::Task<void> Analytics::recordRequest(std::string method, std::string endpoint, std::int64_t status,
                                             std::int64_t durationMs, std::optional<std::string> requestId,
                                             std::optional<std::string> error) {
  if (!granted(ConsentKeys::performance)) co_return;
  const double at = now();
  // Without analytics consent the trace carries an id made for this object when it was
  // constructed, which has no tie to the stored session.
  const auto session = granted(ConsentKeys::analytics) ? touchSession(at).session : processSession_;
  if (granted(ConsentKeys::analytics)) persist();  // a new session's "$session_start"
  // The endpoint is redacted before it is cut, so the redaction sees the whole URL and not a
  // fragment it might fail to recognise.
  AnalyticsAPI::TraceRequest trace{.durationMs = durationMs,
                                   .endpoint = firstCharacters(redactedURL(endpoint), endpointLimit),
                                   .errorMessage = error ? std::optional(redactedText(*error)) : std::nullopt,
                                   .method = std::move(method),
                                   .requestId = requestId.value_or(std::string()),
                                   .sentAt = at,
                                   .sessionId = session,
                                   .source = AnalyticsAPI::TraceRequest::Source::client,
                                   .status = status,
                                   .timestamp = at};
  co_await measures_.sendTrace(std::move(trace), std::nullopt, parts_.readings.appVersion(),
                               std::string(platformHeader), osVersion());
}

void Analytics::log(const std::string& text, Level level) {
  if (!granted(ConsentKeys::diagnostics)) return;
  // Indexed by the numeric value of Level, so the names must stay in the enum's order, counted
  // from 0.
  static constexpr const char* levels[] = {"debug", "info", "warning", "error"};
  // The record is built outside the lock, with the text redacted first and then cut. It is not
  // marked as a change and writes no file; it waits in the queue's log until report() takes it.
  AnalyticsQueue::Record record{
      {"schemaVersion", JSONValue::number(1)},
      {"message", JSONValue::object({{"id", JSONValue::string(lowerUUID())},
                                     {"createdAt", JSONValue::number(now())},
                                     {"level", JSONValue::string(levels[static_cast<int>(level)])},
                                     {"text", JSONValue::string(firstCharacters(redactedText(text), logTextLimit))}})}};
  held_.withLock([&](Held& held) { held.queue.appendLog(std::move(record), parts_.logLimit); });
}

Runtime::Task<void> Analytics::report(AnalyticsAPI::ConsoleBatch::Trigger trigger) {
  if (!granted(ConsentKeys::diagnostics)) co_return;
  // Taken out in one step, so two reports running at once cannot send the same records. They are
  // not put back, whatever the reply.
  auto records = held_.withLock([](Held& held) { return std::exchange(held.queue.log, {}); });
  // An empty log sends nothing and leaves the session untouched.
  if (records.empty()) co_return;
  const double at = now();
  const auto session = granted(ConsentKeys::analytics) ? touchSession(at).session : processSession_;
  if (granted(ConsentKeys::analytics)) persist();
  AnalyticsAPI::ConsoleBatch batch{
      .records = std::move(records),
      .session = Properties{{"app_version", JSONValue::string(parts_.readings.appVersion().value_or(std::string()))},
                            {"os_version", JSONValue::string(osVersion())},
                            {"sdk", JSONValue::string(sdkText())}},
      .sessionId = session,
      .trigger = std::move(trigger)};
  co_await measures_.sendConsoleHistory(std::move(batch), std::nullopt, parts_.readings.appVersion(),
                                        std::string(platformHeader), osVersion());
}

// --- Consent and sessions

void Analytics::consentChanged(const std::string& key, std::optional<ConsentState> state) {
  if (!alive()) return;
  // Anything but a grant counts as a withdrawal, a state that was unset included.
  if (state != ConsentState::granted) {
    consentWithdrawn(key);
    return;
  }
  // Makes up for what launch had to skip; the marks keep an install or a time zone already
  // reported from going out twice.
  if (key == ConsentKeys::analytics) {
    sendInstall();
    sendTimezone();
  } else if (key == ConsentKeys::performance && parts_.readings.inApp && parts_.options.network && parts_.timeRequests) {
    parts_.timeRequests();
  }
}

// Clears the memory first and then the file, so the file is rewritten from a queue that no longer
// holds the withdrawn items.
void Analytics::consentWithdrawn(const std::string& key) {
  if (key == ConsentKeys::analytics) {
    held_.withLock([](Held& held) {
      held.queue.forgetPersonal();
      held.changes.whole = true;
    });
    store_.forgetIdentity();
  } else if (key == ConsentKeys::performance) {
    held_.withLock([](Held& held) {
      held.queue.samples.clear();
      held.changes.others = true;
    });
  } else if (key == ConsentKeys::diagnostics) {
    held_.withLock([](Held& held) { held.queue.log.clear(); });
  } else {
    // Other consents own nothing in the queue, so there is nothing to rewrite.
    return;
  }
  persist();
  // Comes after persist(), so that this call does not write a file again once the folder has been
  // wiped.
  if (!granted(ConsentKeys::analytics) && !granted(ConsentKeys::performance)) store_.wipe();
}

void Analytics::sessionChanged(AuthEvent event) {
  if (event == AuthEvent::signedIn) {
    // Only noted here; the next flush sends it, once it finds a stored user.
    held_.withLock([](Held& held) { held.queue.identify = true; });
    scheduleFlush();
  } else if (event == AuthEvent::signedOut) {
    // An identify still pending belongs to the user who has just left, and the next events must
    // not go on under the old identity.
    held_.withLock([](Held& held) { held.queue.identify = false; });
    store_.forgetIdentity();
  }
}

// --- The queue file and flush scheduling

std::size_t Analytics::capHeld(Held& held) const {
  // The caller must hold the lock on held_. cap() returns only a total, so the sizes from before
  // are compared with those after to mark the parts that shrank. If two events went, take(2)
  // removes the same two from the file's text.
  auto& queue = held.queue;
  const std::size_t events = queue.events.size(), others = queue.screens.size() + queue.samples.size(),
                    batches = queue.sending.size();
  const std::size_t dropped = queue.cap(parts_.queueLimit);
  if (dropped == 0) return 0;
  held.changes.take(events - queue.events.size());
  if (queue.screens.size() + queue.samples.size() != others) held.changes.others = true;
  if (queue.sending.size() != batches) held.changes.sending = true;
  return dropped;
}

// Brings the file in line with the queue. True means no file on disk contradicts the queue;
// flushBody() depends on this before it sends anything it must not send twice.
bool Analytics::persist() {
  if (!alive()) return false;
  // Guards text_, applying_, madeFor_ and written_, and keeps writes in the order their changes
  // were taken. It is locked before held_, never the other way round.
  std::lock_guard order(writing_);
  const bool analytics = granted(ConsentKeys::analytics);
  const bool performance = granted(ConsentKeys::performance);
  const std::pair consent{analytics, performance};
  // Under the queue's lock only what changed is taken (the added events' texts, made by their
  // callers), and a copy of the screens, samples or batches in flight when those changed; the
  // whole saved copy only when the consent or something else changed. The file's text is made
  // and written outside it, so a capture on another thread waits for nothing but the writing.
  std::optional<AnalyticsQueue> whole;
  AnalyticsQueue rest;
  held_.withLock([&](Held& held) {
    // Single changes can be applied only to a text made for the same consents. After a grant or a
    // withdrawal, or with a broken text, everything is made anew.
    if (held.changes.whole || madeFor_ != consent || text_.broken()) {
      whole = held.queue.saved(analytics, performance);
      held.changes.clear();
      return;
    }
    // applying_ is empty between calls, so the swap hands over the collected changes and leaves
    // the queue an empty list, without copying the texts under the lock.
    std::swap(held.changes, applying_);
    if (applying_.others) {
      if (analytics) rest.screens = held.queue.screens;
      if (performance) rest.samples = held.queue.samples;
    }
    if (applying_.sending && analytics) rest.sending = held.queue.sending;
  });
  if (whole) {
    text_.rebuild(*whole);
    madeFor_ = consent;
  } else {
    // Nothing changed since a write that succeeded: the file holds it already.
    if (!applying_.any() && written_) return true;
    if (!analytics) applying_.events.clear();  // the file holds no events without analytics
    // Samples taken while analytics was granted may still name a person; without that consent the
    // file gets them only in anonymised form.
    if (!analytics)
      for (auto& sample : rest.samples) sample = AnalyticsQueue::anonymised(std::move(sample));
    text_.apply(applying_, rest);
    applying_.clear();
  }
  // No text means there is nothing to keep: the file is removed, and that counts as a write that
  // succeeded.
  auto text = text_.text();
  if (!text) {
    store_.remove(AnalyticsStore::queueFile);
    written_ = true;
    return true;
  }
  // After a failure written_ stays false, so the next call tries again even if nothing has
  // changed. text_ already holds the applied changes, so none are lost.
  written_ = store_.save(AnalyticsStore::queueFile, *text, AnalyticsStore::Sync::none);
  if (written_) return true;
  // Without a file (no folder, or one that cannot be made) nothing on disk tells another story.
  std::error_code ignored;
  return !store_.directory() || !std::filesystem::exists(*store_.directory() / AnalyticsStore::queueFile, ignored);
}

// If flushAt were 20, the 19th item would arm the timer and the 20th start a flush at once.
void Analytics::scheduleFlush() {
  const auto count = held_.withLock([](const Held& held) { return held.queue.count(); });
  // While a flush runs, another would return at once: the timer stands in for it, in case the
  // running one has passed the events already, and the caller's thread starts no task.
  if (count >= parts_.flushAt && !flushing_.withLock([](bool flushing) { return flushing; }))
    startFlush();
  else
    armTimer();
}

void Analytics::startFlush() {
  // A waiting task does not keep the object alive; once it runs, `held` does so until the flush
  // ends.
  std::weak_ptr<Analytics> weak = weak_from_this();
  Runtime::spawn(parts_.executor, [weak]() -> Runtime::Task<void> {
    if (auto held = weak.lock()) co_await held->flush();
  });
}

void Analytics::armTimer() {
  timer_.withLock([&](auto& timer) {
    if (timer) return;  // later items do not put the flush off
    std::weak_ptr<Analytics> weak = weak_from_this();
    auto clock = parts_.clock;
    auto wait = std::chrono::duration_cast<Runtime::Clock::Duration>(parts_.flushAfter);
    timer = Runtime::spawn(parts_.executor, [weak, clock, wait]() -> Runtime::Task<void> {
      co_await clock->sleep(wait);
      auto held = weak.lock();
      if (!held) co_return;
      // Reset before the flush, because flushOnce() cancels whatever timer it finds and would
      // otherwise cancel the task it is running in. It also lets items that arrive during the
      // flush arm a new timer.
      held->timer_.withLock([](auto& timer) { timer.reset(); });
      co_await held->flush();
    });
  });
}

// --- Flush

Runtime::Task<void> Analytics::flush() { co_await flushOnce(); }

// False means only that another flush is running. With the client gone it answers true, so that
// flushAndWait() ends and does not loop forever.
Runtime::Task<bool> Analytics::flushOnce() {
  if (!alive()) co_return true;
  // Tests and sets under one lock, so of two callers exactly one goes on.
  if (!flushing_.withLock([](bool& flushing) { return !std::exchange(flushing, true); })) co_return false;
  // Released on every path, a failure or a cancellation included.
  auto keepAlive = shared_from_this();
  // Declared after keepAlive and so destroyed before it: the object still exists when the flag is
  // cleared.
  struct Release {
    Analytics* self;
    ~Release() {
      self->flushing_.withLock([](bool& flushing) { flushing = false; });
    }
  } release{this};
  // This flush does the work the timer was armed for. Items added from here on may arm a new one.
  timer_.withLock([](auto& timer) {
    if (timer) timer->cancel();
    timer.reset();
  });
  co_await flushBody();
  co_return true;
}

Runtime::Task<void> Analytics::flushAndWait() {
  // A flush that another caller (the size trigger, the timer) starts between the wait and our own
  // is waited for too: this returns only after a whole flush of its own.
  for (;;) {
    while (flushing_.withLock([](bool flushing) { return flushing; })) co_await parts_.clock->sleep(10ms);
    if (co_await flushOnce()) co_return;
  }
}

std::optional<AnalyticsQueue::Sending> Analytics::takeBatch(double flushTime) {
  return held_.withLock([&](Held& held) -> std::optional<AnalyticsQueue::Sending> {
    auto& queue = held.queue;
    // A batch left from an earlier flush or run goes out as it was, with its key and its sentAt,
    // so the service can recognise a repeat.
    if (!queue.sending.empty()) return queue.sending.front();
    if (queue.events.empty()) return std::nullopt;
    const auto take = std::min(batchSize, queue.events.size());
    AnalyticsQueue::Sending fresh{.key = lowerUUID()};
    fresh.events.assign(std::make_move_iterator(queue.events.begin()),
                        std::make_move_iterator(queue.events.begin() + static_cast<std::ptrdiff_t>(take)));
    queue.events.erase(queue.events.begin(), queue.events.begin() + static_cast<std::ptrdiff_t>(take));
    for (auto& event : fresh.events) event.sentAt = flushTime;
    // The queue keeps its copy until settleBatch() removes it, so a crash or a failed request does
    // not lose the events.
    queue.sending.push_back(fresh);
    // Tells the file's text that the oldest `take` events have left the waiting list, while the
    // next line has the list of batches rewritten.
    held.changes.take(take);
    held.changes.sending = true;
    return fresh;
  });
}

// Removes an answered batch and tells the flush whether to go on. The batch is looked up by its
// key, as a consent withdrawn during the request may already have removed it; then nothing is
// erased.
bool Analytics::settleBatch(const std::string& key, const std::optional<TandryError>& failure) {
  if (failure && !answered(*failure)) {
    SystemLog::write(SystemLog::Level::info, "analytics",
                     "an analytics batch stays queued to be sent again: " + failure->description());
    return false;  // sent again by the next flush, or by the next launch
  }
  held_.withLock([&](Held& held) {
    std::erase_if(held.queue.sending, [&](const auto& each) { return each.key == key; });
    held.changes.sending = true;
  });
  persist();
  return true;
}

Runtime::Task<void> Analytics::flushBody() {
  // A session being restored or renewed decides whose id is stored, so it is awaited before
  // consent and user are read.
  if (parts_.waitForSession) co_await parts_.waitForSession();
  const bool analytics = granted(ConsentKeys::analytics);
  const bool performance = granted(ConsentKeys::performance);
  // Drops what the present consents do not cover before anything is sent.
  if (!(analytics && performance))
    held_.withLock([&](Held& held) {
      held.queue.keep(analytics, performance);
      held.changes.whole = true;
    });

  if (analytics && held_.withLock([](const Held& held) { return held.queue.identify; })) {
    // Without a stored user the flag stays set and a later flush tries again.
    if (auto user = parts_.storedUserId ? parts_.storedUserId() : std::nullopt) {
      // Cleared before the request, so a sign-in that happens while it is under way sets the flag
      // anew and is not overwritten.
      held_.withLock([](Held& held) { held.queue.identify = false; });
      co_await sendIdentify(*user, Properties());
    }
  }

  // Read once, so everything this flush takes up carries the same send time and version.
  const double flushTime = now();
  const auto version = parts_.readings.appVersion();
  const std::string platform(platformHeader);
  const auto os = osVersion();

  // Events: a batch in flight from before first (its key and events unchanged), then new batches
  // of 100. A batch leaves the queue once answered; one left unanswered stops the pass.
  for (bool going = true; going;) {
    auto batch = takeBatch(flushTime);
    if (!batch) break;
    // The batch goes out only once the file holds it as in flight: a batch sent while the file
    // still lists its events as waiting (the client gone, the write failed) would be sent again,
    // under a new key, by the next launch. Not sent, it stays in flight here and waits as well.
    if (!persist()) co_return;
    AnalyticsAPI::BatchRequest body;
    body.events = batch->events;
    auto sent = co_await api_.batch(std::move(body), batch->key, version, platform, os);
    // An unanswered batch ends only this loop; the screens and samples below are still sent.
    going = settleBatch(batch->key, sent ? std::nullopt : std::optional<TandryError>(sent.error()));
  }

  // Unlike events, screens leave the queue and the file before they are sent, and their replies
  // are not looked at, so each is tried once.
  auto screens = held_.withLock([](Held& held) {
    if (!held.queue.screens.empty()) held.changes.others = true;
    return std::exchange(held.queue.screens, {});
  });
  if (!screens.empty() && !persist()) {
    // Still in the file, they would be sent again by the next launch: they wait instead.
    held_.withLock([&](Held& held) {
      // Put back at the front, so they stay ahead of screens that were recorded in the meantime.
      held.queue.screens.insert(held.queue.screens.begin(), screens.begin(), screens.end());
      held.changes.others = true;
    });
    co_return;
  }
  for (auto& view : screens) {
    view.sentAt = flushTime;
    co_await api_.screen(std::move(view), std::nullopt, version, platform, os);
  }

  for (;;) {
    // Moves out up to 100 samples per round and looks again after each upload, so samples added
    // during the loop go out as well. An empty round ends it.
    auto items = held_.withLock([](Held& held) {
      auto& samples = held.queue.samples;
      const auto take = std::min(batchSize, samples.size());
      std::vector<AnalyticsAPI::PerfItem> taken(std::make_move_iterator(samples.begin()),
                                                std::make_move_iterator(samples.begin() + static_cast<std::ptrdiff_t>(take)));
      samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(take));
      if (take > 0) held.changes.others = true;
      return taken;
    });
    if (items.empty()) break;
    AnalyticsAPI::PerfRequest body;
    body.items = std::move(items);
    co_await measures_.sendPerf(std::move(body), std::nullopt, version, platform, os);
  }
  // Brings the file up to date after the last samples have left the queue.
  persist();
}

}  // namespace TandryAnalytics
