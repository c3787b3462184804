// The debug console's store: appending 10,000 network records in batches of 50 through
// ConsoleStorage (as the disk queue does, from the SDK's executor), beside a loop of write(2) of the
// same encoded lines, one call a batch, in alternating rounds; and the orphan-blob pass after
// an eviction over 32 MiB of session files (a launch that evicts the oldest session reads every
// other session's file). console_store_compare.sh prints them beside Python and jq.
// Usage: tandry-console-bench append FOLDER | tandry-console-bench orphans FOLDER
#include "Tandry/Console/ConsoleCoding.hpp"
#include "Tandry/Console/ConsoleStorage.hpp"
#include "Tandry/Runtime/SharedContext.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace Tandry;

namespace {

TDNetworkRecord sample(int index) {
  TDNetworkRecord record;
  record.id = UUID::random();
  record.createdAt = Date{1700000000.0 + index};
  record.label = "tandry";
  record.category = TDNetworkCategory::backend;
  record.method = "POST";
  record.url = "https://api.example.com/v1/episodes/" + std::to_string(index) + "?page=2";
  record.requestHeaders = {{"Accept", "application/json"}, {"Authorization", "***"}, {"X-Tandry-SDK", "tandry-cpp/0.20.0"}};
  record.requestBody = TDBodyRef{std::string(R"({"title":"An episode","notes":"about the mix"})"), std::nullopt, 46, false};
  record.statusCode = 200;
  record.responseHeaders = {{"content-type", "application/json"}, {"x-request-id", "req-" + std::to_string(index)}};
  record.responseBody = TDBodyRef{std::string(300, 'r'), std::nullopt, 300, false};
  record.duration = 0.125;
  record.requestId = "req-" + std::to_string(index);
  record.state = TDNetworkState::success;
  return record;
}

template <class F>
double seconds(F work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <class T>
T waitFor(Runtime::Task<T> task) {
  boost::asio::io_context context;
  auto future = boost::asio::co_spawn(context, std::move(task), boost::asio::use_future);
  context.run();
  return future.get();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s append|orphans FOLDER\n", argv[0]);
    return 2;
  }
  const std::string mode = argv[1];
  const std::string folder = argv[2];
  std::filesystem::remove_all(folder);
  if (mode == "append") {
    std::filesystem::create_directories(folder);
    std::vector<ConsoleStoredRecord> records;
    for (int i = 0; i < 10000; ++i) records.push_back(ConsoleStoredRecord::of(sample(i)));
    // The same lines, encoded beforehand, for the loop of write(2).
    std::vector<std::string> lines;
    for (const auto& record : records) lines.push_back(*ConsoleCoding::encoded(record) + "\n");
    // The store into a new folder, driven as the disk queue drives it: one drain on the SDK's
    // executor awaiting each batch before the next. Its batches are made beforehand (the disk
    // queue hands its drained batch over whole), on that thread and just before, as the loop's
    // buffers are copied on its own: records left on another core took the encoding up to twice
    // as long.
    auto timeStore = [&](const std::string& place) {
      ConsoleStorage storage(place);
      auto session = ConsoleSession::current("0.20.0");
      waitFor(storage.beginLaunch(session, true));
      double taken = 0;
      auto drain = [&]() -> Runtime::Task<void> {
        std::vector<std::vector<ConsoleStoredRecord>> batches;
        for (std::size_t at = 0; at < records.size(); at += 50)
          batches.emplace_back(records.begin() + static_cast<std::ptrdiff_t>(at),
                               records.begin() + static_cast<std::ptrdiff_t>(at + 50));
        const auto start = std::chrono::steady_clock::now();
        // The store gives each batch back; they are freed where they were made, once timed, as
        // the loop's lines are.
        for (auto& batch : batches) batch = co_await storage.append(std::move(batch), session.id);
        // Until the last batch is in the file, as the loop's last write.
        co_await storage.flush();
        taken = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      };
      boost::asio::co_spawn(Runtime::sharedExecutor(), drain(), boost::asio::use_future).get();
      return taken;
    };
    // The encoded lines joined 50 to a buffer beforehand, one write(2) a batch as the store makes:
    // the loop times the writes alone. The buffers are copied just before, as the store's batches
    // are, so both read what was just made: lines left cold by the store's round took the loop
    // twice as long as lines it had just read.
    std::vector<std::string> joined;
    for (std::size_t at = 0; at < lines.size(); at += 50) {
      std::string buffer;
      for (std::size_t i = at; i < at + 50; ++i) buffer += lines[i];
      joined.push_back(std::move(buffer));
    }
    auto timePlain = [&](const std::string& file) {
      std::filesystem::remove(file);
      const auto made = joined;
      int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      double taken = seconds([&] {
        for (const auto& buffer : made)
          if (::write(descriptor, buffer.data(), buffer.size()) < 0) std::perror("write");
      });
      ::close(descriptor);
      return taken;
    };
    // Rounds in turn, which goes first alternating, each pair writing new files; the medians and
    // the median of the rounds' ratios.
    constexpr int rounds = 7;
    std::vector<double> stores, plains, ratios;
    for (int round = 0; round < rounds; ++round) {
      const auto place = folder + "/store-" + std::to_string(round);
      double store = 0, plain = 0;
      if (round % 2 == 0) {
        store = timeStore(place);
        plain = timePlain(folder + "/plain.jsonl");
      } else {
        plain = timePlain(folder + "/plain.jsonl");
        store = timeStore(place);
      }
      // The last round's store stays, for its file to be compared with plain.jsonl.
      if (round + 1 < rounds) std::filesystem::remove_all(place);
      stores.push_back(store);
      plains.push_back(plain);
      ratios.push_back(store / plain);
    }
    auto median = [](std::vector<double> values) {
      std::ranges::sort(values);
      return values[values.size() / 2];
    };
    // The encoding alone, as the store does it: a batch's lines into one kept buffer.
    std::string kept;
    double encoding = seconds([&] {
      for (std::size_t at = 0; at < records.size(); at += 50) {
        kept.clear();
        for (std::size_t i = at; i < at + 50; ++i)
          if (ConsoleCoding::appendEncoded(kept, records[i])) kept += '\n';
      }
    });
    const auto [lowest, highest] = std::ranges::minmax(ratios);
    std::printf("ConsoleStorage.append (encode and write) %.1f ms\nwrite(2) of the encoded lines %.1f ms\n"
                "ratio %.2f (median of %d alternating rounds; rounds %.2f-%.2f)\ntheir encoding alone %.1f ms\n",
                median(stores) * 1000, median(plains) * 1000, median(ratios), rounds, lowest, highest, encoding * 1000);
    std::printf("lines written to %s/plain.jsonl\n", folder.c_str());
    return 0;
  }
  // Sessions of 2 MiB each up to 32 MiB; a launch that keeps at most as many evicts the oldest and
  // reads every other session file for the blobs they still name.
  ConsoleStorageLimits limits;
  limits.maxSessions = 16;
  limits.diskBudgetBytes = std::int64_t(1) << 40;
  std::vector<ConsoleSession> sessions;
  {
    ConsoleStorage storage(folder, limits);
    int index = 0;
    for (int s = 0; s < 16; ++s) {
      auto session = ConsoleSession::current("0.20.0");
      session.startedAt = Date{1000.0 + s};
      waitFor(storage.registerSession(session));
      std::int64_t written = 0;
      while (written < 2 * 1024 * 1024) {
        std::vector<ConsoleStoredRecord> batch;
        for (int i = 0; i < 50; ++i) {
          auto record = sample(index++);
          record.responseBody = TDBodyRef{std::nullopt, std::string(64, "0123456789abcdef"[index % 16]), 40000, false};
          written += static_cast<std::int64_t>(ConsoleCoding::encoded(record)->size()) + 1;
          batch.push_back(ConsoleStoredRecord::of(std::move(record)));
        }
        waitFor(storage.append(std::move(batch), session.id));
      }
      sessions.push_back(session);
    }
  }
  ConsoleStorage storage(folder, limits);
  auto live = ConsoleSession::current("0.20.0");
  double pass = seconds([&] { waitFor(storage.beginLaunch(live, true)); });
  std::printf("launch sweep with the orphan-blob pass over %s/sessions %.1f ms\n", folder.c_str(), pass * 1000);
  return 0;
}
