// "queue.json" holding 10,000 events: encoded and written atomically (temporary file, fsync,
// rename), then read back and decoded. Prints the median of the rounds in milliseconds and leaves
// the file in the folder for analytics_queue_compare.sh's Python side.
// Usage: tandry-analytics-queue-bench FOLDER [EVENTS] [ROUNDS]
#include "TandryAnalytics/AnalyticsQueue.hpp"
#include "TandryAnalytics/AnalyticsStore.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace TandryAnalytics;
using Clock = std::chrono::steady_clock;

static double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER [EVENTS] [ROUNDS]\n", argv[0]);
    return 2;
  }
  const int events = argc > 2 ? std::atoi(argv[2]) : 10000;
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 9;
  AnalyticsStore store("https://api.example.org", std::filesystem::path(argv[1]));
  AnalyticsQueue queue;
  queue.events.reserve(static_cast<std::size_t>(events));
  for (int i = 0; i < events; ++i)
    queue.events.push_back({.appVersion = "0.1.0",
                            .distinctId = "anon_3f2c8a6e-1b7d-4c5e-9a0f-2d4b6c8e0a1f",
                            .event = "editor.cut",
                            .properties = std::map<std::string, Tandry::JSONValue>{
                                {"i", Tandry::JSONValue::number(i)},
                                {"stage", Tandry::JSONValue::string("edit")},
                                {"seconds", Tandry::JSONValue::number(12.5 + i)}},
                            .sessionId = "ses_9b1d2e3f-4a5b-4c6d-8e7f-0a1b2c3d4e5f",
                            .timestamp = 1700000000000.0 + i});
  std::vector<double> writes, reads;
  std::size_t bytes = 0;
  for (int round = 0; round < rounds; ++round) {
    auto start = Clock::now();
    auto encoded = encodeQueue(queue);
    store.save(AnalyticsStore::queueFile, encoded, AnalyticsStore::Sync::full);
    writes.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    bytes = encoded.size();
    start = Clock::now();
    auto read = decodeQueue(*store.read(AnalyticsStore::queueFile));
    reads.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (!read || read->events.size() != queue.events.size()) {
      std::fprintf(stderr, "the queue did not read back\n");
      return 1;
    }
  }
  std::printf("events %d bytes %zu\nwrite %.2f ms\nread %.2f ms\nfile %s\n", events, bytes, median(writes),
              median(reads), (*store.directory() / AnalyticsStore::queueFile).c_str());
}
