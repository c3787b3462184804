// Frames decoded per second by the realtime socket: it joins one channel of the fake realtime
// server, which then streams COUNT broadcast frames; one listener counts them. Prints the frames
// per second over the stream and the process's CPU time per frame. With "record", every frame
// also goes through the debug console's frame recorder, whose drains run on a main executor of
// their own thread; the changes waiting for a drain are sampled at each quarter of the stream.
//   tandry-realtime-bench PORT CA_FILE COUNT [record]

#include "Tandry/Console/RealtimeFrameRecorder.hpp"
#include "Tandry/Realtime/RealtimeSocket.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

using namespace Tandry;

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: tandry-realtime-bench PORT CA_FILE COUNT [record]\n");
    return 2;
  }
  const long count = std::stol(argv[3]);
  const bool recording = argc > 4 && std::string(argv[4]) == "record";
  boost::asio::io_context context;
  boost::asio::io_context main;
  auto keep = boost::asio::make_work_guard(main);
  std::thread mainThread([&] { main.run(); });
  std::shared_ptr<RealtimeFrameRecorder> recorder;
  if (recording)
    recorder = RealtimeFrameRecorder::make(std::make_shared<RealtimeInspectorStore>(), [] { return true; },
                                           main.get_executor());
  std::vector<std::size_t> waiting;
  HTTPSession::Options options;
  options.trustFile = argv[2];
  RealtimeSocket::Settings settings;
  settings.base = *URL::parse(std::string("https://localhost:") + argv[1]);
  settings.publishableKey = "pk_bench";
  settings.session = HTTPSession::make(options);
  settings.executor = context.get_executor();
  settings.status = RealtimeStatus::make(context.get_executor());
  settings.heartbeatSeconds = 600;
  settings.frames = recorder;
  auto socket = RealtimeSocket::make(std::move(settings));
  long heard = 0;
  std::chrono::steady_clock::time_point first, last;
  std::clock_t cpuFirst = 0, cpuLast = 0;
  boost::asio::co_spawn(
      context,
      [&]() -> Runtime::Task<void> {
        auto channel = socket->channel("bench");
        co_await channel.onBroadcast("flood", [&](const RealtimeSocket::Payload&) {
          if (heard == 0) {
            first = std::chrono::steady_clock::now();
            cpuFirst = std::clock();
          }
          ++heard;
          if (recorder && heard % (count / 4 > 0 ? count / 4 : 1) == 0) waiting.push_back(recorder->pendingCount());
          if (heard == count) {
            last = std::chrono::steady_clock::now();
            cpuLast = std::clock();
            context.stop();
          }
        });
        co_await channel.want();
      },
      boost::asio::detached);
  context.run_for(std::chrono::seconds(300));
  // The connection ends before the process does (its I/O runs on the HTTP engine's thread).
  boost::asio::co_spawn(context, socket->disconnect(), boost::asio::detached);
  context.restart();
  context.run_for(std::chrono::seconds(2));
  keep.reset();
  mainThread.join();
  if (heard < count) {
    std::fprintf(stderr, "only %ld of %ld frames came\n", heard, count);
    return 1;
  }
  double seconds = std::chrono::duration<double>(last - first).count();
  double cpu = double(cpuLast - cpuFirst) / CLOCKS_PER_SEC;
  std::printf("tandry frames_per_second %.0f cpu_us_per_frame %.2f", (count - 1) / seconds, cpu * 1e6 / count);
  if (recorder) {
    std::printf(" waiting_at_quarters");
    for (auto n : waiting) std::printf(" %zu", n);
    std::printf(" kept %zu frames_in %lld", recorder->store()->frames().size(),
                static_cast<long long>(recorder->store()->framesIn()));
  }
  std::printf("\n");
  return 0;
}
