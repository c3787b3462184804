/*
 * Hands each transfer's handle, request and callbacks to a console capture made on first need, and
 * later its result; without a capture both calls do nothing.
 */
#include "ConsoleTransfers.hpp"

#include "Tandry/Console/ConsoleCurlCapture.hpp"
#include "Tandry/Console/Debug.hpp"

namespace Corvane {

ConsoleTransfers::ConsoleTransfers(std::function<std::shared_ptr<Tandry::Debug>()> debug) : debug_(std::move(debug)) {}

ConsoleTransfers::~ConsoleTransfers() = default;

std::shared_ptr<Tandry::ConsoleCurlCapture> ConsoleTransfers::capture() {
  // Concurrent first callers wait here for one answer. A null one is final too: capture_ then
  // stays empty and no later transfer is recorded.
  std::call_once(made_, [this] {
    if (auto debug = debug_ ? debug_() : nullptr) capture_ = debug->curlCapture(label);
  });
  return capture_;
}

void ConsoleTransfers::attach(CURL* handle, const Request& request, const Callbacks& callbacks) {
  auto url = Tandry::URL::parse(request.url);
  // Returns before capture(), so an unreadable address doesn't cause the console to be asked for.
  if (!url) return;
  auto recording = capture();
  if (!recording) return;
  Tandry::HTTPRequest seen;
  seen.method = request.method;
  seen.url = *url;
  for (const auto& [name, value] : request.headers) seen.headers.set(name, value);
  seen.body = request.body;
  recording->attach(handle, seen,
                    {callbacks.write, callbacks.writeData, callbacks.header, callbacks.headerData, callbacks.progress,
                     callbacks.progressData});
}

// After such an early return in attach, this may be the call that first asks for the console.
void ConsoleTransfers::finished(CURL* handle, CURLcode result) {
  // A handle the capture never saw is passed over there.
  if (auto recording = capture()) recording->finished(handle, result);
}

}  // namespace Corvane
