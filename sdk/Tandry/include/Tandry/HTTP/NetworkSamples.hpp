#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The process-wide sampler of web requests: the HTTP engine and the application's curl handles
// report each request's start and end here; once sampling is installed, a request that some
// listener wants when it starts gives one finished sample when it ends, told to every listener on
// one serial queue of its own ("studio.tandry.analytics.network"). It knows nothing of analytics.
namespace Tandry::NetworkSamples {

struct Finished {
  std::string method;  // upper case; "GET" when the request named none
  std::string url;
  std::int64_t status = 0;  // 0 without a web answer
  double durationMs = 0;    // from the start to the end, never negative
  std::optional<std::string> requestId;  // the answer's X-Request-Id
};

struct Listener {
  std::function<bool()> wants;  // asked as a request starts, on its thread
  std::function<void(const Finished&)> told;
};

// A sampled request under way; its end is reported once however often it is told.
struct Started {
  double at = 0;  // the monotonic clock, seconds
  std::string method;
  std::string url;
  std::shared_ptr<std::atomic<bool>> ended;
};

// Sampling starts for the life of the process; later calls do nothing.
void install();
bool installed();
// Under a key, newest last: only the newest listener of each key is live. The same id may be
// added more than once; remove takes every entry of it.
void add(const std::string& key, const void* id, Listener listener);
void remove(const void* id);

// A request about to start: a token when sampling is installed, the scheme is http or https and
// a live listener wants it.
std::optional<Started> started(std::string_view method, std::string_view url);
// Its end: no sample for a cancelled request or one already reported.
void finished(const Started& start, std::int64_t status, std::optional<std::string> requestId, bool cancelled);
// Waits until every sample told so far has reached its listeners (tests).
void drain();

// "POST https://[::1]:444/a/:id": the method, the scheme, the host (bracketed when it holds a
// colon), the port when the URL names one and the path as a template; never query or fragment.
std::string label(const Finished& sample);
// Each segment of the path replaced by its template, empty ones kept.
std::string pathTemplate(std::string_view path);
// Readable route words stay (lower-cased); what looks like an identifier is ":id".
std::string segmentTemplate(std::string_view segment);
// Same scheme, host and port (each as written; absent ones equal).
bool sameOrigin(std::string_view url, std::string_view other);
std::string pathOf(std::string_view url);

}  // namespace Tandry::NetworkSamples
