/*
 * Turns the start and end of a network exchange into redacted console records. `started` and
 * `ended` run on the caller's thread, copy what may be kept and hand the costly part to `start`
 * and `end` through `defer`. Between the two, the record waits in `inFlight_` with the epoch it
 * began in, while `startedStopped_` holds the ids that began with recording off; `lock_` guards
 * both. The deferred work has to run in order, since `end` looks for what `start` left. Bodies go
 * through `capture`, or through `beginCapture` and `finishCapture` when they are prepared
 * elsewhere.
 */
#include "Tandry/Console/ConsoleExchangeAdapter.hpp"

#include "Tandry/Console/BodyReference.hpp"
#include "Tandry/Console/Redaction.hpp"
#include "Tandry/Runtime/Clock.hpp"

namespace Tandry {

namespace {

// The record of an exchange the adapter knows nothing of (or only as stale).
TDNetworkRecord placeholder(const std::string& id, const std::string& label, std::string method) {
  TDNetworkRecord record;
  // An id that does not parse as a UUID is replaced by a random one, so the record still has an
  // identity of its own.
  record.id = UUID::parse(id).value_or(UUID::random());
  record.createdAt = Runtime::systemClock()->wallNow();
  record.label = label;
  record.kind = TDNetworkTaskKind::data;
  record.category = TDNetworkCategory::app;
  record.method = std::move(method);
  record.url = "\u2014";
  return record;
}

}  // namespace

ConsoleExchangeAdapter::ConsoleExchangeAdapter(ConsoleStorageLimits limits, std::string label,
                                               std::optional<std::string> projectHost, Hooks hooks)
    : limits_(limits), label_(std::move(label)), projectHost_(std::move(projectHost)), hooks_(std::move(hooks)) {}

// Without the hook the epoch stays 0, so an exchange that brings no epoch of its own never turns
// stale.
long long ConsoleExchangeAdapter::currentEpoch() { return hooks_.currentEpoch ? hooks_.currentEpoch() : 0; }

// The new adapter shares limits, host and hooks but starts with nothing in flight: an exchange has
// to end on the adapter it started on, or its record is built from a placeholder.
std::shared_ptr<ConsoleExchangeAdapter> ConsoleExchangeAdapter::relabeled(std::string label) const {
  return std::make_shared<ConsoleExchangeAdapter>(limits_, std::move(label), projectHost_, hooks_);
}

// Judges by size first, then by headers, then by the leading bytes. A body of exactly
// `bodyMaxBytes` still passes.
bool ConsoleExchangeAdapter::keepsBody(std::string_view body, const std::map<std::string, std::string>& headers,
                                       bool checkEncoding, const ConsoleStorageLimits& limits) {
  if (static_cast<std::int64_t>(body.size()) > limits.bodyMaxBytes) return false;
  if (auto type = lowercasedHeader("Content-Type", headers); type && type->starts_with("multipart/")) return false;
  // `start` asks for this check on request bodies, `end` does not on responses; a missing header
  // counts as no encoding.
  if (checkEncoding)
    if (auto encoding = lowercasedHeader("Content-Encoding", headers); encoding && *encoding != "identity")
      return false;
  if (body.size() < 2) return true;
  // Plain `char` may be signed, and a byte above 0x7F would then compare as a negative number.
  const auto first = static_cast<unsigned char>(body[0]);
  const auto second = static_cast<unsigned char>(body[1]);
  if (first == 0x1F && second == 0x8B) return false;
  if (first == 0x78 && (second == 0x01 || second == 0x9C || second == 0xDA)) return false;
  return true;
}

// An absent body gives no reference, while an empty one is stored like any other. A body that is
// turned away still leaves a reference with its size, so the record shows that there was one.
std::optional<TDBodyRef> ConsoleExchangeAdapter::capture(const std::optional<std::string>& body,
                                                         const std::map<std::string, std::string>& headers,
                                                         bool checkEncoding, long long epoch) const {
  if (!body) return std::nullopt;
  if (!hooks_.isRecording || !hooks_.isRecording()) return std::nullopt;
  if (!keepsBody(*body, headers, checkEncoding, limits_))
    return TDBodyRef{std::string(), std::nullopt, static_cast<std::int64_t>(body->size()), true};
  // Redaction comes before storage, so both the inline text and the blob are made from the
  // redacted bytes.
  return kept(storedBody(redactedBody(*body), limits_), epoch);
}

// Passes a blob to the write hook together with `spent`, the callback that takes the buffer back.
// With no hook the buffer is returned here, so its owner gets it back either way.
std::optional<TDBodyRef> ConsoleExchangeAdapter::kept(std::optional<StoredBody> stored, long long epoch) const {
  if (!stored) return std::nullopt;
  if (stored->blob && hooks_.writeBlob)
    hooks_.writeBlob(std::move(stored->blob->key), std::move(stored->blob->bytes), epoch, std::move(stored->spent));
  else if (stored->blob && stored->spent)
    stored->spent(std::move(stored->blob->bytes));
  return std::move(stored->reference);
}

// First half of a capture: the cheap checks run here, redaction and storage form in a task that
// touches nothing but its own data. `finishCapture` has to follow to get the reference and queue
// the blob.
ConsoleExchangeAdapter::PendingBody ConsoleExchangeAdapter::beginCapture(
    std::optional<std::string> body, const std::map<std::string, std::string>& headers, bool checkEncoding,
    std::function<void(std::string)> giveBack) const {
  PendingBody pending;
  if (!body || !hooks_.isRecording || !hooks_.isRecording()) return pending;
  if (!keepsBody(*body, headers, checkEncoding, limits_)) {
    pending.known = TDBodyRef{std::string(), std::nullopt, static_cast<std::int64_t>(body->size()), true};
    return pending;
  }
  // `std::function` needs a copyable callable and a packaged task can only be moved, hence the
  // shared pointer.
  auto work = std::make_shared<std::packaged_task<std::optional<StoredBody>()>>(
      [bytes = std::move(*body), giveBack = std::move(giveBack), limits = limits_]() mutable {
        auto redacted = redactedBodyIfChanged(bytes);
        // Bytes the rules leave as they are, long enough for a blob, are that blob: no copy.
        if (!redacted && static_cast<std::int64_t>(bytes.size()) > limits.inlineMaxBytes) {
          auto stored = storedBody(std::move(bytes), limits);
          // The bytes now belong to the blob, so the give-back travels with it and waits until the
          // blob is done with.
          if (stored) stored->spent = std::move(giveBack);
          return stored;
        }
        // Without a redacted version the body is short enough to be inline, so this copy is small
        // and lets the original buffer go back at once.
        auto kept = redacted ? std::move(*redacted) : std::string(bytes);
        if (giveBack) giveBack(std::move(bytes));
        return storedBody(std::move(kept), limits);
      });
  // Taken before the task is handed on, because the last branch moves `work` away.
  pending.stored = work->get_future();
  if (hooks_.offload)
    hooks_.offload([work] { (*work)(); });
  else
    pending.unstarted = std::move(work);
  return pending;
}

// Blocks until the task is done, and rethrows what the task threw.
std::optional<TDBodyRef> ConsoleExchangeAdapter::finishCapture(PendingBody pending, long long epoch) const {
  // No future means `beginCapture` already decided: `known` is the reference of a declined body,
  // or empty.
  if (!pending.stored.valid()) return std::move(pending.known);
  // With no offload hook nobody has run the task yet; waiting on the future first would never end.
  if (pending.unstarted) (*pending.unstarted)();
  auto stored = pending.stored.get();
  // Recording stopped while the body was prepared: the record has none, as `capture` would give.
  if (!hooks_.isRecording || !hooks_.isRecording()) return std::nullopt;
  return kept(std::move(stored), epoch);
}

// The first match wins: a web socket is realtime under any label, and an SDK exchange with a host
// other than the project's is backend. A URL that does not parse or has no host falls through to
// the path rules.
TDNetworkCategory ConsoleExchangeAdapter::categoryOf(TDNetworkTaskKind kind, const std::string& url) const {
  if (kind == TDNetworkTaskKind::webSocket) return TDNetworkCategory::realtime;
  if (label_ != ConsoleLabels::sdk) return TDNetworkCategory::app;
  if (projectHost_)
    if (auto parsed = URL::parse(url); parsed && !parsed->host.empty() && parsed->host != *projectHost_)
      return TDNetworkCategory::backend;
  return categoryForPath(pathOfURL(url));
}

void ConsoleExchangeAdapter::started(const NetworkExchangeStart& start) {
  if (!hooks_.isRecording || !hooks_.isRecording()) {
    std::lock_guard guard(lock_);
    // Remembered so that `end` drops this exchange even if recording is switched on before it
    // finishes.
    startedStopped_.insert(start.id);
    return;
  }
  const long long epoch = start.epoch.value_or(currentEpoch());
  // An exchange begun in epoch 3 while the console is at 4 is parked with its old epoch. `end`
  // then finds it and drops it; with no entry, it would make a placeholder in the current epoch
  // and deliver it.
  if (epoch != currentEpoch()) {
    auto stale = placeholder(start.id, label_, start.method);
    std::lock_guard guard(lock_);
    inFlight_.insert_or_assign(start.id, std::pair{std::move(stale), epoch});
    return;
  }
  // Redaction and body capture cost what the body's size does: they run where the hooks say, with
  // the record's own copy of the exchange, which holds no body too large to be kept.
  NetworkExchangeStart carried{start.id, start.method, start.url, start.headers, std::nullopt, start.kind,
                               start.startedAt, start.epoch};
  std::optional<std::int64_t> declined;
  if (start.body && static_cast<std::int64_t>(start.body->size()) > limits_.bodyMaxBytes)
    declined = static_cast<std::int64_t>(start.body->size());
  else
    carried.body = start.body;
  // The shared pointer keeps the adapter alive until the work has run, so the adapter must itself
  // be owned by one.
  defer([self = shared_from_this(), carried = std::move(carried), epoch, declined] {
    self->start(carried, epoch, declined);
  });
}

void ConsoleExchangeAdapter::start(const NetworkExchangeStart& start, long long epoch,
                                   std::optional<std::int64_t> declined) {
  const std::string url = start.url.absoluteString();
  TDNetworkRecord record;
  record.id = UUID::parse(start.id).value_or(UUID::random());
  record.createdAt = start.startedAt;
  record.label = label_;
  record.kind = start.kind;
  // The category is worked out from the URL as sent; the record keeps the redacted form.
  record.category = categoryOf(start.kind, url);
  record.method = start.method;
  record.url = redactedURL(url);
  record.requestHeaders = redactedHeaders(start.headers);
  record.requestBody = declined ? std::optional(TDBodyRef{std::string(), std::nullopt, *declined, true})
                                : capture(start.body, start.headers, true, epoch);
  {
    std::lock_guard guard(lock_);
    // The map keeps a copy, so the completed record has the same id as the started one even when
    // that id was random. The lock is released before the hook is called.
    inFlight_.insert_or_assign(start.id, std::pair{record, epoch});
  }
  if (hooks_.deliver) hooks_.deliver(ConsoleEvent::networkStarted(std::move(record)), epoch);
}

void ConsoleExchangeAdapter::complete(TDNetworkRecord& record, const NetworkExchangeEnd& end) {
  record.statusCode = end.status;
  record.duration = end.duration;
  record.requestId = end.requestId;
  record.metrics = redactedMetrics(end.metrics);
  if (end.error) {
    record.errorDomain = std::string(end.error->code.category().name());
    record.errorCode = end.error->code.value();
    record.errorDescription = redactedText(end.error->description);
  }
  record.state = TDNetworkRecord::stateFor(record.statusCode, end.error.has_value());
}

void ConsoleExchangeAdapter::ended(const NetworkExchangeEnd& end) {
  // Read when the exchange ends, not when the deferred work runs, so a later switch-on does not
  // bring this one back.
  const bool recording = hooks_.isRecording && hooks_.isRecording();
  // Copied without its body, which goes along only when it may be kept: a large answer is not
  // held twice more for a record that would drop it.
  NetworkExchangeEnd carried{end.id,    end.status,   end.headers,   std::nullopt,
                             end.error, end.duration, end.requestId, end.metrics};
  std::optional<std::int64_t> declined;
  if (recording && end.body && static_cast<std::int64_t>(end.body->size()) > limits_.bodyMaxBytes)
    declined = static_cast<std::int64_t>(end.body->size());
  else if (recording)
    carried.body = end.body;
  defer([self = shared_from_this(), carried = std::move(carried), recording, declined] {
    self->end(carried, recording, declined);
  });
}

void ConsoleExchangeAdapter::end(const NetworkExchangeEnd& end, bool recording, std::optional<std::int64_t> declined) {
  std::optional<std::pair<TDNetworkRecord, long long>> entry;
  bool stopped = false;
  {
    // Both tables are emptied of the id before any early return, so exchanges that are dropped
    // leave nothing behind.
    std::lock_guard guard(lock_);
    if (auto found = inFlight_.find(end.id); found != inFlight_.end()) {
      entry = std::move(found->second);
      inFlight_.erase(found);
    }
    stopped = startedStopped_.erase(end.id) > 0;
  }
  if (stopped || !recording) return;
  // An end whose start was not seen still gets a record, made from what the end alone tells.
  if (!entry) entry.emplace(placeholder(end.id, label_, "\u2014"), currentEpoch());
  auto& [record, epoch] = *entry;
  // The owner changed or the console was cleared while the exchange ran, so its record belongs to
  // the earlier epoch.
  if (epoch != currentEpoch()) return;
  record.responseHeaders = redactedHeaders(end.headers);
  record.responseBody = declined ? std::optional(TDBodyRef{std::string(), std::nullopt, *declined, true})
                                 : capture(end.body, end.headers, false, epoch);
  complete(record, end);
  if (hooks_.deliver) hooks_.deliver(ConsoleEvent::networkCompleted(std::move(record)), epoch);
}

}  // namespace Tandry
