// The debug console's cost on the caller's path and its drain (see console_record_compare.sh):
//   tandry-console-record-bench exchange [COUNT]            COUNT completed exchanges with a 1 MB JSON
//                                                           answer through the recorder's adapter, with
//                                                           recording on and off, and the drain's
//                                                           records per second
//   tandry-console-record-bench calls BASE CAFILE COUNT on|off
//                                                           COUNT calls of GET /json over the SDK's
//                                                           transport, reported to a recorder that records
//                                                           or not
//   tandry-console-record-bench curl BASE CAFILE COUNT on|off
//                                                           COUNT downloads of GET /mb (1 MB) over one curl
//                                                           handle, through ConsoleCurlCapture (on) or bare
//   tandry-console-record-bench curl-rounds BASE CAFILE COUNT ROUNDS
//                                                           in one process and over one connection, ROUNDS
//                                                           rounds of COUNT downloads through the capture
//                                                           (until their records are made and written)
//                                                           and COUNT bare, which goes first alternating;
//                                                           the captured side's ratio to the bare, round by
//                                                           round, in wall time and in CPU time; then
//                                                           COUNT pairs of single downloads, one through
//                                                           the capture and one bare, which goes first
//                                                           alternating, each begun with the console idle:
//                                                           the capture's cost on the transfer's thread
#include "Tandry/Console/ConsoleCurlCapture.hpp"
#include "Tandry/Console/ConsoleRecorder.hpp"
#include "Tandry/HTTP/HTTPTransport.hpp"
#include "Tandry/Runtime/Task.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Tandry;
namespace fs = std::filesystem;

namespace {

std::string jsonOfAbout(std::size_t bytes) {
  std::string text = "{\"items\":[";
  for (int i = 0; text.size() < bytes; ++i) {
    if (i) text += ',';
    text += "{\"id\":" + std::to_string(i) + ",\"name\":\"episode " + std::to_string(i) +
            "\",\"note\":\"a plain line of words about the show\"}";
  }
  return text + "]}";
}

// A recorder on a folder of its own under the temporary folder, which goes with it.
class TemporaryRecorder {
 public:
  explicit TemporaryRecorder(const std::string& name)
      : root_(fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
    fs::remove_all(root_);
    recorder_ = ConsoleRecorder::make(root_.string(), "localhost");
  }
  TemporaryRecorder(const TemporaryRecorder&) = delete;
  TemporaryRecorder& operator=(const TemporaryRecorder&) = delete;
  ~TemporaryRecorder() {
    recorder_.reset();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  ConsoleRecorder* operator->() const { return recorder_.get(); }
  ConsoleRecorder& operator*() const { return *recorder_; }

 private:
  fs::path root_;
  std::shared_ptr<ConsoleRecorder> recorder_;
};

double seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

int exchanges(int count) {
  const std::string body = jsonOfAbout(1'000'000);
  TemporaryRecorder recorder("console-record-bench");
  auto adapter = recorder->exchanges();
  auto run = [&](bool on) {
    recorder->setRecording(on);
    auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
      const auto id = UUID::random().text();
      adapter->started(NetworkExchangeStart{id, "GET", *URL::parse("https://localhost/items"),
                                            {{"Authorization", "Bearer abc"}}, std::nullopt,
                                            TDNetworkTaskKind::data, Date{0}, std::nullopt});
      adapter->ended(NetworkExchangeEnd{id, 200, {{"content-type", "application/json"}}, body, std::nullopt, 0.01,
                                        std::nullopt, std::nullopt});
    }
    return seconds(started) / count;
  };
  const double off = run(false);
  auto all = std::chrono::steady_clock::now();
  const double on = run(true);
  recorder->waitIdle(std::chrono::seconds(600));
  const double made = seconds(all) / count;
  std::printf("exchange with a %zu-byte JSON answer: on %.3f ms, off %.6f ms per exchange on the caller's thread; "
              "%.3f ms per exchange until its record is made\n",
              body.size(), on * 1e3, off * 1e3, made * 1e3);
  // The drain: records already redacted, queued as fast as they come.
  recorder->setRecording(true);
  std::size_t waiting = recorder->waitIdle(std::chrono::seconds(120));
  TDNetworkRecord small;
  small.label = "tandry";
  small.method = "GET";
  small.url = "https://localhost/x";
  const int records = 20000;
  auto started = std::chrono::steady_clock::now();
  for (int i = 0; i < records; ++i) {
    small.id = UUID::random();
    recorder->record(ConsoleEvent::networkCompleted(small));
  }
  waiting += recorder->waitIdle(std::chrono::seconds(120));
  std::printf("drain: %.0f records per second (%d small records)%s\n", records / seconds(started), records,
              waiting ? " (not all written)" : "");
  return 0;
}

int calls(const std::string& base, const std::string& caFile, int count, bool on) {
  TemporaryRecorder recorder(on ? "console-record-calls-on" : "console-record-calls-off");
  recorder->setRecording(on);
  auto session = HTTPSession::make({std::chrono::seconds(60), caFile, std::nullopt, 8});
  auto transport = std::make_shared<HTTPTransport>(
      *URL::parse(base), Credentials::publishable("pk"), false, nullptr,
      [] { return std::map<std::string, std::string>{}; }, nullptr, nullptr, session);
  transport->exchanges = recorder->exchanges();
  boost::asio::io_context context;
  int failed = 0;
  auto started = std::chrono::steady_clock::now();
  boost::asio::co_spawn(
      context,
      [&]() -> Runtime::Task<void> {
        TandryCall call("Bench", "GET", "/json", {{"ApiKeyAuth"}}, {{200, TandryAnswerKind::json}}, false);
        for (int i = 0; i < count; ++i)
          if (auto reply = co_await transport->send(call); !reply) ++failed;
      },
      [](std::exception_ptr) {});
  context.run();
  const double calling = seconds(started);
  recorder->waitIdle(std::chrono::seconds(600));
  std::fprintf(stderr, "%d calls: %.3f s calling, %.3f s until every record was made and written\n", count, calling,
               seconds(started));
  return failed ? 1 : 0;
}

std::size_t counted(char*, std::size_t size, std::size_t count, void* user) {
  *static_cast<std::size_t*>(user) += size * count;
  return size * count;
}

// One curl handle downloading GET /mb (1 MB) again and again, through a capture of the recorder's
// or bare.
struct Downloads {
  Downloads(ConsoleRecorder& recorder, const std::string& base, std::string caFile)
      : capture(recorder.exchanges()->relabeled("app"), "app"),
        handle(curl_easy_init()),
        url(base + "/mb"),
        caFile(std::move(caFile)) {
    request.url = *URL::parse(url);
  }
  ~Downloads() { curl_easy_cleanup(handle); }
  Downloads(const Downloads&) = delete;
  Downloads& operator=(const Downloads&) = delete;

  // Whether the answer came whole.
  bool once(bool captured) {
    std::size_t bytes = 0;
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &counted);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &bytes);
    if (captured) capture.attach(handle, request, {&counted, &bytes});
    const CURLcode code = curl_easy_perform(handle);
    if (captured) capture.finished(handle, code);
    return code == CURLE_OK && bytes == 1'000'000;
  }

  ConsoleCurlCapture capture;
  CURL* handle;
  std::string url;
  std::string caFile;
  HTTPRequest request;
};

int downloads(const std::string& base, const std::string& caFile, int count, bool on) {
  TemporaryRecorder recorder(on ? "console-record-curl-on" : "console-record-curl-off");
  int failed = 0;
  auto started = std::chrono::steady_clock::now();
  {
    Downloads downloads(*recorder, base, caFile);
    for (int i = 0; i < count; ++i)
      if (!downloads.once(on)) ++failed;
  }
  const double calling = seconds(started);
  recorder->waitIdle(std::chrono::seconds(600));
  std::fprintf(stderr, "%d downloads: %.3f s downloading, %.3f s until every record was made and written\n", count,
               calling, seconds(started));
  return failed ? 1 : 0;
}

double cpuSeconds(clockid_t clock) {
  timespec now{};
  ::clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::string spread(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  auto at = [&](double share) {
    return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5)];
  };
  char text[96];
  std::snprintf(text, sizeof text, "%.4f %.4f %.4f %.4f %.4f", values.front(), at(0.25), at(0.5), at(0.75),
                values.back());
  return text;
}

// Both sides on one handle, so neither pays for a process's start or a handshake the other does
// not. Each side begins with the console idle (untimed): the bare side never runs beside the
// captured side's leftover work, while the captured side's time holds all the work it caused.
int downloadRounds(const std::string& base, const std::string& caFile, int count, int rounds) {
  TemporaryRecorder recorder("console-record-curl-rounds");
  recorder->setRecording(true);
  auto downloads = std::make_unique<Downloads>(*recorder, base, caFile);
  int failed = 0;
  auto once = [&](bool captured) {
    if (!downloads->once(captured)) ++failed;
  };
  struct Side {
    double wall, thread, process;
  };
  auto side = [&](bool captured) {
    recorder->waitIdle(std::chrono::seconds(600));
    const double thread = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const double process = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) once(captured);
    if (captured && recorder->waitIdle(std::chrono::seconds(600))) ++failed;
    return Side{seconds(started), cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - thread,
                cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process};
  };
  once(false);
  once(true);
  std::vector<double> wall, thread, process, capturedMs, bareMs;
  for (int round = 0; round < rounds; ++round) {
    Side on{}, off{};
    if (round % 2) {
      off = side(false);
      on = side(true);
    } else {
      on = side(true);
      off = side(false);
    }
    wall.push_back(on.wall / off.wall);
    thread.push_back(on.thread / off.thread);
    process.push_back(on.process / off.process);
    capturedMs.push_back(on.wall / count * 1e3);
    bareMs.push_back(off.wall / count * 1e3);
  }
  // Single downloads: the pairs are as close in time as they can be, so the machine's drift
  // leaves them alike. The console's work after each captured download is not in its time here
  // (the rounds above hold it).
  std::vector<double> single, singleThread;
  for (int pair = 0; pair < count; ++pair) {
    double on = 0, off = 0, onThread = 0, offThread = 0;
    for (int turn = 0; turn < 2; ++turn) {
      const bool captured = (turn == 0) == (pair % 2 == 0);
      recorder->waitIdle(std::chrono::seconds(600));
      const double thread = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
      auto started = std::chrono::steady_clock::now();
      once(captured);
      (captured ? on : off) = seconds(started);
      (captured ? onThread : offThread) = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - thread;
    }
    single.push_back(on / off);
    singleThread.push_back(onThread / offThread);
  }
  downloads.reset();
  if (recorder->waitIdle(std::chrono::seconds(600))) ++failed;
  std::printf("%d rounds of %d downloads each way; min, quartiles, max\n", rounds, count);
  std::printf("   captured/bare wall            %s\n", spread(wall).c_str());
  std::printf("   captured/bare transfer thread %s  (CPU)\n", spread(thread).c_str());
  std::printf("   captured/bare process         %s  (CPU)\n", spread(process).c_str());
  std::printf("   ms a download, captured       %s\n", spread(capturedMs).c_str());
  std::printf("   ms a download, bare           %s\n", spread(bareMs).c_str());
  std::printf("%d pairs of single downloads, each begun with the console idle\n", count);
  std::printf("   captured/bare wall            %s\n", spread(single).c_str());
  std::printf("   captured/bare transfer thread %s  (CPU)\n", spread(singleThread).c_str());
  if (failed) std::printf("   %d downloads failed or records were not written\n", failed);
  return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "exchange";
  if (mode == "exchange") return exchanges(argc > 2 ? std::atoi(argv[2]) : 50);
  if (mode == "calls" && argc > 5) return calls(argv[2], argv[3], std::atoi(argv[4]), std::string(argv[5]) == "on");
  if (mode == "curl" && argc > 5)
    return downloads(argv[2], argv[3], std::atoi(argv[4]), std::string(argv[5]) == "on");
  if (mode == "curl-rounds" && argc > 5)
    return downloadRounds(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]));
  std::fprintf(stderr,
               "usage: tandry-console-record-bench exchange [COUNT] | calls|curl BASE CAFILE COUNT on|off"
               " | curl-rounds BASE CAFILE COUNT ROUNDS\n");
  return 2;
}
