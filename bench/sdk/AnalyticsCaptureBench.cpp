// The analytics client capturing events against the scripted test backend on loopback TLS, which
// takes every batch: each capture's time on the caller's thread (it returns once the event is in
// "queue.json"), and the whole run from the first capture until everything captured has been
// answered. Writes how many items "queue.json" held after each capture to SIZES, for
// analytics_capture_compare.sh's Python loop to write the same files.
// Usage: tandry-analytics-capture-bench BASE CAFILE FOLDER SIZES [EVENTS]
#include "TandryAnalytics/Analytics.hpp"

#include "Tandry/HTTP/HTTPTransport.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

using namespace TandryAnalytics;
using namespace Tandry;
using Clock = std::chrono::steady_clock;

namespace {

double milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

double percentile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s BASE CAFILE FOLDER SIZES [EVENTS]\n", argv[0]);
    return 2;
  }
  const std::string base = argv[1];
  const int events = argc > 5 ? std::atoi(argv[5]) : 10000;
  auto session = HTTPSession::make({std::chrono::seconds(60), argv[2]});
  auto transport = std::make_shared<HTTPTransport>(
      *URL::parse(base), Credentials::publishable("pk"), false, nullptr,
      [] { return std::map<std::string, std::string>{}; }, nullptr, nullptr, session);

  Analytics::Parts parts;
  parts.consent.state = [](const std::string&) -> std::optional<ConsentState> { return ConsentState::granted; };
  parts.telemetry = transport;
  parts.anonymousTelemetry = transport;
  parts.installationId = [] { return std::optional<std::string>("bench-installation"); };
  parts.scope = base;
  parts.publishableKey = "pk";
  parts.base = std::filesystem::path(argv[3]);
  parts.defaults = std::make_shared<DefaultsFile>(std::filesystem::path(argv[3]) / "config");
  parts.readings = {.appVersion = [] { return std::optional<std::string>("0.1.0"); },
                    .attributionToken = [] { return std::optional<std::string>(); },
                    .inApp = false};
  parts.timezone = [] { return std::string("UTC"); };
  auto analytics = Analytics::make(std::move(parts));

  std::vector<double> captures;
  std::vector<std::size_t> sizes;
  captures.reserve(static_cast<std::size_t>(events));
  sizes.reserve(static_cast<std::size_t>(events));
  const auto start = Clock::now();
  for (int i = 0; i < events; ++i) {
    const auto before = Clock::now();
    analytics->capture("editor.cut", {{"i", JSONValue::number(i)}, {"stage", JSONValue::string("edit")}});
    captures.push_back(milliseconds(Clock::now() - before));
    sizes.push_back(analytics->held().count());
  }
  const auto captured = Clock::now();
  // Flushed until nothing waits: every event answered.
  for (int round = 0; round < 1000 && analytics->held().count() > 0; ++round) {
    boost::asio::io_context context;
    boost::asio::co_spawn(context, [&]() -> Runtime::Task<void> { co_await analytics->flushAndWait(); },
                          boost::asio::detached);
    context.run();
  }
  const auto done = Clock::now();
  if (analytics->held().count() > 0) {
    std::fprintf(stderr, "events were left unsent\n");
    return 1;
  }
  std::ofstream out(argv[4]);
  for (auto size : sizes) out << size << '\n';
  std::printf("events %d\ncapture p50 %.3f ms\ncapture p99 %.3f ms\ncapture max %.3f ms\n", events,
              percentile(captures, 0.5), percentile(captures, 0.99), percentile(captures, 1.0));
  std::printf("captures %.1f ms\nwhole %.1f ms\nheld max %zu\n", milliseconds(captured - start),
              milliseconds(done - start), *std::max_element(sizes.begin(), sizes.end()));
}
