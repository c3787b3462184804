// The hosted chat object under a steady stream of live events: 2,000 a second for 30 s (or the
// seconds given) heard from a thread of their own, with two update streams and one model for views
// following on a main executor. Prints the time per heard event (decoding, the merge and the fold
// under the chat's lock) as a ratio to the 50 µs goal, beside parsing the same bytes alone; the
// states each follower took and the time per taken state; and how many states each follower was
// behind the chat at the end (the goal: at most one).
#include "Tandro/Chat/ChatCore.hpp"
#include "Tandro/Chat/TDChat.hpp"
#include "Tandro/Chat/TDChatModel.hpp"

#include <Tandry/Runtime/Task.hpp>
#include <Tandry/Text/JSONValue.hpp>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Tandro::TDChat;

// A long answer in 20-byte chunks, with a sequenced tool call every 50 events.
std::vector<std::string> liveEvents(std::size_t count) {
  std::vector<std::string> events;
  events.reserve(count);
  std::int64_t seq = 1;
  std::int64_t offset = 0;
  int call = 0;
  while (events.size() < count) {
    if (events.size() % 50 == 49) {
      nlohmann::json tool{{"type", "tool"},
                          {"id", seq++},
                          {"data",
                           {{"call_id", "call" + std::to_string(call++)},
                            {"response_id", "r1"},
                            {"name", "search"},
                            {"status", "completed"},
                            {"text_offset", offset}}}};
      events.push_back(tool.dump());
      continue;
    }
    nlohmann::json text{{"type", "text"},
                        {"data", {{"response_id", "r1"}, {"offset", offset}, {"text", "Some streamed words."}}}};
    events.push_back(text.dump());
    offset += 20;
  }
  return events;
}

struct Follower {
  std::atomic<std::int64_t> taken{0};
  std::atomic<std::int64_t> busyNanos{0};
  TDChat::State last;
};

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 30;
  const int perSecond = 2000;
  const auto count = static_cast<std::size_t>(seconds * perSecond);
  auto events = liveEvents(count);

  boost::asio::io_context main;
  auto work = boost::asio::make_work_guard(main);
  std::thread mainThread([&] { main.run(); });

  auto chat = TDChat::make([] { return std::optional<std::string>("u1"); }, false);
  Follower followers[2];
  for (auto& follower : followers) {
    Tandry::Runtime::spawn(main.get_executor(), [&chat, &follower, stream = chat->updates()]() mutable
                           -> Tandry::Runtime::Task<void> {
      while (auto state = co_await stream.next()) {
        auto start = Clock::now();
        // What a view does with a state: compare it with the one it shows.
        bool same = *state == follower.last;
        follower.last = std::move(*state);
        (void)same;
        follower.taken += 1;
        follower.busyNanos += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
      }
    });
  }
  std::atomic<int> modelChanges{0};
  std::shared_ptr<Tandro::TDChatModel> model;
  boost::asio::post(main, [&] {
    model = Tandro::TDChatModel::make(chat, main.get_executor());
    model->observe([&] { ++modelChanges; });
  });

  // Heard at a steady 2,000 a second.
  std::int64_t hearNanos = 0;
  auto start = Clock::now();
  for (std::size_t at = 0; at < events.size(); ++at) {
    auto due = start + std::chrono::microseconds(static_cast<std::int64_t>(at * 1'000'000 / perSecond));
    std::this_thread::sleep_until(due);
    auto before = Clock::now();
    chat->hear(std::string_view(events[at]));
    hearNanos += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - before).count();
  }
  // Settle, then count how far each follower is behind the chat's state.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  auto final = chat->state();
  int behind[3] = {0, 0, 0};
  std::atomic<bool> looked{false};
  boost::asio::post(main, [&] {
    for (int at = 0; at < 2; ++at) behind[at] = followers[at].last == final ? 0 : 1;
    behind[2] = model && model->state() == final ? 0 : 1;
    looked = true;
  });
  while (!looked) std::this_thread::sleep_for(std::chrono::milliseconds(5));

  // Parsing the same bytes alone, as a yardstick.
  auto parseStart = Clock::now();
  std::size_t parsed = 0;
  for (const auto& event : events) parsed += nlohmann::json::parse(event).size();
  double parseNanos = std::chrono::duration<double, std::nano>(Clock::now() - parseStart).count();

  chat->end();
  boost::asio::post(main, [&] { model.reset(); });
  chat.reset();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  work.reset();
  main.stop();
  mainThread.join();

  double perEvent = static_cast<double>(hearNanos) / static_cast<double>(events.size()) / 1000.0;
  std::printf("events heard: %zu over %.1f s (%d a second)\n", events.size(), seconds, perSecond);
  std::printf("per heard event: %.2f us, %.3f of the 50 us goal; parsing alone %.2f us (ratio %.2f)\n", perEvent,
              perEvent / 50.0, parseNanos / static_cast<double>(events.size()) / 1000.0,
              perEvent / (parseNanos / static_cast<double>(events.size()) / 1000.0));
  for (int at = 0; at < 2; ++at) {
    auto taken = followers[at].taken.load();
    std::printf("stream %d: %lld states taken, %.2f us per taken state, %d behind at the end\n", at + 1,
                static_cast<long long>(taken),
                taken ? static_cast<double>(followers[at].busyNanos.load()) / static_cast<double>(taken) / 1000.0 : 0.0,
                behind[at]);
  }
  std::printf("model: %d changes told, %d behind at the end\n", modelChanges.load(), behind[2]);
  return parsed > 0 ? 0 : 1;
}
