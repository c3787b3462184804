// Frames decoded per second by the realtime socket: it joins one channel of the fake realtime
// server, which then streams COUNT broadcast frames; one listener counts them. Prints the frames
// per second over the stream and the process's CPU time per frame.
//   tandry-realtime-bench PORT CA_FILE COUNT

#include "Tandry/Realtime/RealtimeSocket.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

using namespace Tandry;

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: tandry-realtime-bench PORT CA_FILE COUNT\n");
    return 2;
  }
  const long count = std::stol(argv[3]);
  boost::asio::io_context context;
  HTTPSession::Options options;
  options.trustFile = argv[2];
  RealtimeSocket::Settings settings;
  settings.base = *URL::parse(std::string("https://localhost:") + argv[1]);
  settings.publishableKey = "pk_bench";
  settings.session = HTTPSession::make(options);
  settings.executor = context.get_executor();
  settings.status = RealtimeStatus::make(context.get_executor());
  settings.heartbeatSeconds = 600;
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
          if (++heard == count) {
            last = std::chrono::steady_clock::now();
            cpuLast = std::clock();
            context.stop();
          }
        });
        co_await channel.want();
      },
      boost::asio::detached);
  context.run_for(std::chrono::seconds(300));
  if (heard < count) {
    std::fprintf(stderr, "only %ld of %ld frames came\n", heard, count);
    return 1;
  }
  double seconds = std::chrono::duration<double>(last - first).count();
  double cpu = double(cpuLast - cpuFirst) / CLOCKS_PER_SEC;
  std::printf("tandry frames_per_second %.0f cpu_us_per_frame %.2f\n", (count - 1) / seconds, cpu * 1e6 / count);
  return 0;
}
