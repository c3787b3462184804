/*
 * Turns what an application logs, or reports about its own HTTP exchanges, into console events and
 * hands them to one shared recorder. Messages, URLs, headers, bodies and metrics go through the
 * redaction functions first, so the recorder receives the redacted values. Exchange bodies are
 * captured by the recorder's exchange adapter, which curl captures and debug sessions also use
 * under a label of their own. The client is held only weakly and behind a lock, apart from the
 * recording path.
 */
#include "Tandry/Console/Debug.hpp"

#include "Tandry/Console/ConsoleCurlCapture.hpp"
#include "Tandry/Console/Redaction.hpp"
#include "Tandry/Console/TDDebugSession.hpp"
#include "Tandry/Runtime/Clock.hpp"

namespace Tandry {

Debug::Debug(std::shared_ptr<ConsoleRecorder> recorder, Runtime::Executor main)
    : recorder_(std::move(recorder)), main_(std::move(main)) {}

// Gives null when no client was set or the last one is gone; otherwise the returned pointer keeps
// the client alive while the caller uses it.
std::shared_ptr<TandryClient> Debug::client() {
  return client_.withLock([](auto& held) { return held.lock(); });
}

void Debug::setClient(std::weak_ptr<TandryClient> client) {
  client_.withLock([&](auto& held) { held = std::move(client); });
}

// Returns before the clearing is done: the work runs as a task on the main executor. The task
// holds its own reference to the recorder, so it doesn't depend on this object still being there.
void Debug::clear() {
  auto recorder = recorder_;
  Runtime::spawn(main_, [recorder]() -> Runtime::Task<void> { co_await recorder->clear(); });
}

void Debug::log(std::string_view message, TDLogLevel level, std::string label, const TextMap& metadata,
                std::string file, std::string function, std::uint64_t line) {
  TDLogEntry entry;
  entry.id = UUID::random();
  entry.createdAt = Runtime::systemClock()->wallNow();
  entry.level = level;
  entry.label = std::move(label);
  entry.message = redactedText(message);
  entry.metadata = redactedMetadata(metadata);
  entry.file = std::move(file);
  entry.function = std::move(function);
  entry.line = line;
  recorder_->record(ConsoleEvent::message(std::move(entry)));
}

void Debug::error(const ConsoleError& error, std::string label, std::string file, std::string function,
                  std::uint64_t line) {
  TDLogEntry entry;
  entry.id = UUID::random();
  entry.createdAt = Runtime::systemClock()->wallNow();
  entry.level = TDLogLevel::error;
  entry.label = std::move(label);
  entry.message = redactedText(error.description);
  // The code is stored as text because metadata maps text to text: -1001 becomes "-1001".
  entry.metadata = {{"domain", error.domain}, {"code", std::to_string(error.code)}};
  entry.file = std::move(file);
  entry.function = std::move(function);
  entry.line = line;
  recorder_->record(ConsoleEvent::message(std::move(entry)));
}

// The module becomes part of the label, so "sync" is logged under "tandry.sync"; the source
// position is left to the default arguments of `log`.
void Debug::moduleLog(std::string_view module, std::string_view message, TDLogLevel level, const TextMap& metadata) {
  log(message, level, "tandry." + std::string(module), metadata);
}

void Debug::record(const HTTPRequest& request, const std::optional<HTTPResponseHead>& response,
                   const std::optional<std::string>& data, const std::optional<ConsoleError>& error,
                   const std::optional<TDNetworkMetrics>& metrics, double duration, std::string label) {
  auto& adapter = *recorder_->exchanges();
  // Read once, so both bodies are captured under the same epoch even if it moves on in between.
  const long long epoch = adapter.currentEpoch();
  TDNetworkRecord record;
  record.id = UUID::random();
  record.createdAt = Runtime::systemClock()->wallNow();
  record.label = std::move(label);
  record.kind = TDNetworkTaskKind::custom;
  record.category = TDNetworkCategory::app;
  record.method = request.method.empty() ? "GET" : request.method;
  // A URL without a host is recorded as empty text.
  record.url = redactedURL(request.url.host.empty() ? std::string() : request.url.absoluteString());
  // The capture of the body gets these headers as they were sent; the record keeps a redacted
  // copy.
  const auto requestHeaders = request.headers.map();
  record.requestHeaders = redactedHeaders(requestHeaders);
  record.requestBody = adapter.capture(request.body, requestHeaders, true, epoch);
  // Stays empty when no response came, and the status stays unset; data that did arrive is still
  // captured.
  std::map<std::string, std::string> responseHeaders;
  if (response) {
    record.statusCode = response->status;
    responseHeaders = headerFields(*response);
  }
  record.responseHeaders = redactedHeaders(responseHeaders);
  record.responseBody = adapter.capture(data, responseHeaders, false, epoch);
  if (error) {
    record.errorDomain = error->domain;
    record.errorCode = error->code;
    record.errorDescription = redactedText(error->description);
  }
  record.metrics = redactedMetrics(metrics);
  // Metrics win over the caller's figure: if they span 0.8 and the caller passed 1.2, 0.8 is
  // recorded.
  record.duration = metrics ? metrics->duration() : duration;
  record.state = TDNetworkRecord::stateFor(record.statusCode, error.has_value());
  recorder_->record(ConsoleEvent::networkCompleted(std::move(record)));
}

// Works on its own copy, so the caller's record keeps its original values.
TDNetworkRecord Debug::redactedRecord(TDNetworkRecord record) {
  record.url = redactedURL(record.url);
  record.requestHeaders = redactedHeaders(record.requestHeaders);
  record.responseHeaders = redactedHeaders(record.responseHeaders);
  if (record.currentRequestHeaders) record.currentRequestHeaders = redactedHeaders(*record.currentRequestHeaders);
  record.metrics = redactedMetrics(std::move(record.metrics));
  // Pointers let one loop change both bodies in place; a body with no inline bytes, or empty ones,
  // is left as it is.
  for (auto* body : {&record.requestBody, &record.responseBody})
    if (*body && (*body)->inlineBytes && !(*body)->inlineBytes->empty()) {
      auto redacted = redactedBody(*(*body)->inlineBytes);
      if (redacted != *(*body)->inlineBytes) (*body)->inlineBytes = std::move(redacted);
    }
  return record;
}

void Debug::record(const TDNetworkRecord& record) {
  recorder_->record(ConsoleEvent::networkCompleted(redactedRecord(record)));
}

// The label is needed twice, by the relabeled adapter and by the capture itself, so it is not
// moved.
std::shared_ptr<ConsoleCurlCapture> Debug::curlCapture(std::string label) {
  return std::make_shared<ConsoleCurlCapture>(recorder_->exchanges()->relabeled(label), label);
}

TDDebugSession Debug::session(std::string label) {
  return TDDebugSession(recorder_->exchanges()->relabeled(std::move(label)));
}

}  // namespace Tandry
