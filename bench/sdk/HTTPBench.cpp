// An HTTP client over the SDK's transport for paired timings against curl (see compare.sh):
//   tandry-http-bench calls BASE CAFILE COUNT PARALLEL   COUNT calls of GET /bench, PARALLEL at a time
//   tandry-http-bench stream BASE CAFILE [PATH]          read GET PATH's lines and discard them, on the SDK's
//                                                       executor, as the app's hosted chat reads its events
//   tandry-http-bench stream-apart BASE CAFILE [PATH]    the same, read on a thread of the bench's own
//   tandry-http-bench bytes BASE CAFILE [PATH]           read GET PATH's body without cutting lines
//   tandry-http-bench download BASE CAFILE [PATH]        one call of GET PATH whose raw answer is held whole
// (PATH is /stream unless given)
#include "Tandry/HTTP/HTTPTransport.hpp"

#include "Tandry/Runtime/SharedContext.hpp"

#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

#include <atomic>
#include <cstdio>
#include <cstdlib>

using namespace Tandry;
using Runtime::Task;

namespace {

std::shared_ptr<HTTPTransport> transport(const std::string& base, const std::string& caFile) {
  auto session = HTTPSession::make({std::chrono::seconds(60), caFile, std::nullopt, 64});
  return std::make_shared<HTTPTransport>(
      *URL::parse(base), Credentials::publishable("pk"), false, nullptr,
      [] { return std::map<std::string, std::string>{}; }, nullptr, nullptr, session);
}

Task<void> worker(std::shared_ptr<HTTPTransport> t, std::atomic<int>& left, std::atomic<int>& failed) {
  TandryCall call("Bench", "GET", "/bench", {{"ApiKeyAuth"}}, {{200, TandryAnswerKind::json}}, false);
  while (left.fetch_sub(1) > 0) {
    auto reply = co_await t->send(call);
    if (!reply) failed++;
  }
}

// Walks a batch's lines as a reader of events does. Outside the coroutine, so that the running sum
// and the walk stay in registers rather than in the coroutine's frame, where each line cost a store
// and a reload of both.
[[gnu::noinline]] std::size_t lineBytes(const TandryLineBatch& batch) {
  std::size_t bytes = 0;
  for (std::string_view line : batch) bytes += line.size();
  return bytes;
}

Task<void> streamAll(std::shared_ptr<HTTPTransport> t, std::string path, std::size_t& bytes, bool& ok) {
  TandryCall call("Bench", "GET", path, {{"ApiKeyAuth"}}, {}, false);
  auto lines = co_await t->stream(call);
  if (!lines) co_return;
  try {
    while (auto batch = co_await lines->next()) bytes += lineBytes(*batch);
  } catch (const TandryError& error) {
    // A stream that ends with a failure (a line over the limit) is a run that failed.
    std::fprintf(stderr, "%s\n", error.description().c_str());
    co_return;
  }
  ok = true;
}

// The body's bytes alone, without cutting lines: what the engine itself costs.
Task<void> bytesAll(std::shared_ptr<HTTPSession> session, std::string url, std::size_t& bytes, bool& ok) {
  HTTPRequest request;
  request.url = *URL::parse(url);
  auto opened = co_await session->open(request);
  if (!opened) co_return;
  // One buffer for every piece, emptied after each: the engine's own cost, no allocation per piece.
  std::string piece;
  for (;;) {
    piece.clear();
    auto got = co_await opened->body->read(piece);
    if (!got) co_return;
    if (*got == 0) break;
    bytes += *got;
  }
  ok = true;
}

// A download as a caller makes it: one call whose raw answer is held whole in its reply.
Task<void> downloadAll(std::shared_ptr<HTTPTransport> t, std::string path, std::size_t& bytes, bool& ok) {
  TandryCall call("Download", "GET", path, {{"ApiKeyAuth"}}, {{200, TandryAnswerKind::raw}}, false);
  auto reply = co_await t->send(call);
  if (!reply) {
    std::fprintf(stderr, "%s\n", reply.error().description().c_str());
    co_return;
  }
  bytes = reply->data.size();
  ok = true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fputs("usage: tandry-http-bench calls BASE CAFILE COUNT PARALLEL | stream|bytes|download BASE CAFILE [PATH]\n",
               stderr);
    return 2;
  }
  std::string mode = argv[1];
  const std::string path = argc >= 5 ? argv[4] : "/stream";
  auto t = transport(argv[2], argv[3]);
  boost::asio::io_context context;
  if (mode == "calls" && argc >= 6) {
    std::atomic<int> left = std::atoi(argv[4]);
    std::atomic<int> failed = 0;
    int parallel = std::atoi(argv[5]);
    for (int i = 0; i < parallel; ++i) boost::asio::co_spawn(context, worker(t, left, failed), boost::asio::detached);
    context.run();
    if (failed > 0) std::fprintf(stderr, "%d calls failed\n", failed.load());
    return failed > 0 ? 1 : 0;
  }
  if (mode == "bytes") {
    std::size_t bytes = 0;
    bool ok = false;
    boost::asio::co_spawn(context, bytesAll(t->session, argv[2] + path, bytes, ok), boost::asio::detached);
    context.run();
    std::fprintf(stderr, "%zu bytes\n", bytes);
    return ok ? 0 : 1;
  }
  if (mode == "download") {
    std::size_t bytes = 0;
    bool ok = false;
    boost::asio::co_spawn(context, downloadAll(t, path, bytes, ok), boost::asio::detached);
    context.run();
    std::fprintf(stderr, "%zu bytes\n", bytes);
    return ok ? 0 : 1;
  }
  if (mode == "stream" || mode == "stream-apart") {
    std::size_t bytes = 0;
    bool ok = false;
    // The app reads its streams on the SDK's executor, where the lines are cut: each batch stays in
    // the caches of the core that made it. Read apart, every byte crosses to the reader's core.
    if (mode == "stream") {
      boost::asio::co_spawn(Runtime::sharedExecutor(), streamAll(t, path, bytes, ok), boost::asio::use_future).get();
    } else {
      boost::asio::co_spawn(context, streamAll(t, path, bytes, ok), boost::asio::detached);
      context.run();
    }
    std::fprintf(stderr, "%zu bytes\n", bytes);
    return ok ? 0 : 1;
  }
  std::fputs("unknown mode\n", stderr);
  return 2;
}
