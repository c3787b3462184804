#include "Tandry/HTTP/HTTPTransport.hpp"

#include "Tandry/Runtime/RandomSource.hpp"
#include "Tandry/Text/Texts.hpp"
#include "Tandry/Text/UTF8.hpp"

#include <cstring>

namespace Tandry {

using Runtime::Task;

namespace {

// Passed by name: g++ 12 mishandles temporaries bound to a coroutine's reference parameters.
const std::map<std::string, std::string> noStreamHeaders;
// A line longer than this ends its stream: the reader's buffer stays bounded.
constexpr std::size_t lineLimit = 1024 * 1024;
// Batches read ahead of a reader that is behind: past them the stream stops reading, and TCP holds
// the sender back, so a slow reader costs a bounded memory.
constexpr std::size_t unreadBatches = 8;
// The most a read takes after the line the last one left unfinished. A stream goes round the same
// few texts, each kept at the room it was first given, so their pages are touched once: a text that
// grew, or a larger room, would take new pages (a page first touched costs as much as reading a
// few kilobytes) and would leave the batches further from the processor's caches.
constexpr std::size_t readRoom = 64 * 1024;

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Where the first line longer than the limit starts in text made of whole lines, if one is there.
std::size_t firstTooLong(std::string_view text) {
  if (text.size() <= lineLimit + 1) return std::string_view::npos;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t feed = text.find('\n', start);
    std::size_t end = feed == std::string_view::npos ? text.size() : feed;
    if (end - start > lineLimit) return start;
    start = end + 1;
  }
  return std::string_view::npos;
}

// Cuts the body into lines that keep their line feed and hands the whole lines of each read to the
// reader as one batch: one text and one wake per read, not per line. A reader on the stream's own
// thread takes the batch before the next read begins, while the batch is still in the caches. Each
// read is appended to the start of the line that the last one left unfinished, so a batch is made
// without copying the bytes that arrived and a long line grows in place. The texts of batches the
// reader is done with come back through a pool, so the stream reads into memory already in use
// rather than new pages. While the reader has a few batches unread, no more are read. Runs as a
// task of its own that holds only the body and the producing end of the stream; a failure of the
// body becomes the error `failed` makes of it.
using StreamFailure = std::function<TandryError(const NetworkFailure&)>;
Task<void> readLines(std::shared_ptr<HTTPBodySource> body, TandryLines::Continuation lines, std::string op,
                     StreamFailure failed) {
  auto pool = std::make_shared<TandryTextPool>();
  // What has come and not yet gone out: the start of a line whose line feed has not come yet, as
  // received (not yet decoded), then the bytes of the read under way.
  std::string text = pool->take();
  auto tooLong = [&] {
    lines.finish(std::make_exception_ptr(TandryError{op, 0, "line_too_long", op + std::string(Texts::lineTooLong),
                                                     std::nullopt, std::nullopt, std::nullopt}));
  };
  // Decoding whole lines at once equals decoding them one by one: a line feed is never part of an
  // ill-formed sequence. ASCII alone (the usual case, which the batch tells as it finds its lines)
  // is taken as it is.
  auto batch = [&pool](std::string whole) {
    TandryLineBatch made(std::move(whole), pool);
    if (made.isASCII()) return made;
    return TandryLineBatch(decodedUTF8(made.text()), pool);
  };
  for (;;) {
    auto room = lines.room(unreadBatches);
    if (!co_await std::move(room)) co_return;
    const std::size_t kept = text.size();
    if (text.capacity() < kept + readRoom / 4) text.reserve(kept + readRoom);
    auto got = co_await body->read(text, text.capacity() - kept);
    if (!got) {
      if (got.error().cancelled)
        lines.finish(std::make_exception_ptr(Runtime::Cancelled()));
      else
        lines.finish(std::make_exception_ptr(failed(got.error())));
      co_return;
    }
    if (*got == 0) {
      if (!text.empty()) lines.yield(batch(std::move(text)));
      lines.finish();
      co_return;
    }
    // Only the new bytes can hold the line feed that ends the kept start.
    const void* last = ::memrchr(text.data() + kept, '\n', *got);
    if (!last) {
      if (text.size() > lineLimit) {
        tooLong();
        co_return;
      }
      continue;
    }
    const std::size_t whole = static_cast<std::size_t>(static_cast<const char*>(last) - text.data()) + 1;
    // Only the unfinished end is copied; the whole lines become the batch as they are.
    std::string rest = pool->take();
    rest.assign(text.data() + whole, text.size() - whole);
    text.resize(whole);
    if (std::size_t cut = firstTooLong(text); cut != std::string_view::npos) {
      text.resize(cut);
      if (!text.empty()) lines.yield(batch(std::move(text)));
      tooLong();
      co_return;
    }
    if (!lines.handOver(batch(std::move(text)))) co_return;
    text = std::move(rest);
    if (text.size() > lineLimit) {
      tooLong();
      co_return;
    }
  }
}

}  // namespace

Task<std::expected<TandryLines, TandryError>> HTTPTransport::openStream(const TandryCall& call) {
  std::optional<long long> epoch;
  if (exchanges) epoch = exchanges->currentEpoch();
  auto built = co_await request(call, noStreamHeaders);
  if (!built) co_return std::unexpected(built.error());
  built->headers.set("Accept", "text/event-stream");
  if (observer) observer(*built);
  std::optional<std::string> id;
  if (exchanges) {
    id = Runtime::systemRandom()->uuid();
    exchanges->started(NetworkExchangeStart{*id, built->method.empty() ? "GET" : built->method, built->url,
                                            built->headers.map(), built->body, TDNetworkTaskKind::data,
                                            clock->wallNow(), epoch});
  }
  auto started = std::chrono::steady_clock::now();
  const double seconds = secondsLeft(call);
  built->deadline = call.deadline();
  auto opened = co_await session->open(*built);
  if (!opened) {
    if (id)
      exchanges->ended(NetworkExchangeEnd{
          *id, std::nullopt, {}, std::nullopt, opened.error(), secondsSince(started), std::nullopt, std::nullopt});
    if (opened.error().cancelled || co_await Runtime::isCancelled()) throw Runtime::Cancelled();
    co_return std::unexpected(networkError(call, opened.error(), seconds));
  }
  auto headers = headerFields(opened->head);
  keepNonce(headers);
  int status = opened->head.status;
  if (status >= 200 && status <= 299) {
    if (id)
      exchanges->ended(NetworkExchangeEnd{*id, status, headers, std::nullopt, std::nullopt, secondsSince(started),
                                          requestIdOf(headers), std::nullopt});
    auto [lines, continuation] = TandryLines::make();
    // The reader holds neither the transport nor the call: only what the failure's words need.
    const double idle = std::chrono::duration<double>(session->timeout()).count();
    StreamFailure failed = [op = call.op(), place = place(), idle](const NetworkFailure& failure) {
      return networkError(op, place, failure, idle, true);
    };
    // Where the body is read, so that its pieces come without a hop.
    auto reader = Runtime::spawn(opened->body->executor(), [body = opened->body, continuation, op = call.op(), failed]() {
      return readLines(body, continuation, op, failed);
    });
    continuation.onTermination([reader] { reader.cancel(); });
    co_return std::move(lines);
  }
  double duration = secondsSince(started);
  // At most the limit's bytes of a refused answer are read, under the exchange's time limit; once
  // they are in, nothing more is waited for, and dropping the body closes its connection rather
  // than draining it.
  std::string data;
  while (data.size() < errorBodyLimit) {
    auto got = co_await opened->body->read(data, errorBodyLimit - data.size());
    if (!got) {
      if (got.error().cancelled || co_await Runtime::isCancelled()) throw Runtime::Cancelled();
      co_return std::unexpected(networkError(call, got.error(), seconds));
    }
    if (*got == 0) break;
  }
  opened->body.reset();
  if (id)
    exchanges->ended(
        NetworkExchangeEnd{*id, status, headers, data, std::nullopt, duration, requestIdOf(headers), std::nullopt});
  co_return std::unexpected(answerError(call.op(), status, headers, data));
}

Task<std::expected<TandryReply, TandryError>> HTTPTransport::uploadOnce(const TandryCall& call,
                                                                        const Progress& progress) {
  std::optional<long long> epoch;
  if (exchanges) epoch = exchanges->currentEpoch();
  auto built = co_await request(call, noStreamHeaders);
  if (!built) co_return std::unexpected(built.error());
  std::string body = built->body ? std::move(*built->body) : std::string();
  built->body.reset();
  if (observer) observer(*built);
  std::optional<std::string> id;
  if (exchanges) {
    id = Runtime::systemRandom()->uuid();
    // The record is lent the upload's bytes rather than given a copy of them.
    NetworkExchangeStart start{*id, built->method.empty() ? "GET" : built->method, built->url, built->headers.map(),
                               std::move(body), TDNetworkTaskKind::upload, clock->wallNow(), epoch};
    exchanges->started(start);
    body = std::move(*start.body);
  }
  auto watch = progress || exchanges ? std::make_shared<TaskWatch>(progress) : nullptr;
  auto started = std::chrono::steady_clock::now();
  auto chosen = session == HTTPSession::defaultSession() ? HTTPSession::uploadSession() : session;
  built->body = std::move(body);
  built->deadline = call.deadline();
  double seconds = std::chrono::duration<double>(chosen->timeout()).count();
  if (call.deadline())
    seconds = std::min(seconds, std::chrono::duration<double>(*call.deadline() - std::chrono::steady_clock::now()).count());
  const HTTPBodyLimit limit = answerLimit(call);
  auto answer = co_await chosen->send(*built, watch, limit);
  std::optional<TDNetworkMetrics> metrics;
  if (watch) metrics = watch->collected.withLock([](auto& value) { return value; });
  if (!answer) {
    if (id)
      exchanges->ended(NetworkExchangeEnd{
          *id, std::nullopt, {}, std::nullopt, answer.error(), secondsSince(started), std::nullopt, metrics});
    if (answer.error().cancelled || co_await Runtime::isCancelled()) throw Runtime::Cancelled();
    co_return std::unexpected(networkError(call, answer.error(), seconds));
  }
  auto headers = headerFields(answer->head);
  if (id) {
    // Lent, as the upload's bytes were.
    NetworkExchangeEnd end{*id, answer->head.status, headers, std::move(answer->data), std::nullopt,
                           secondsSince(started), requestIdOf(headers), metrics};
    exchanges->ended(end);
    answer->data = std::move(*end.body);
  }
  keepNonce(headers);
  if (answer->cut && call.answers().contains(answer->head.status)) co_return std::unexpected(tooLarge(call));
  co_return classify(call, answer->head.status, std::move(headers), std::move(answer->data));
}

Task<std::expected<TandryLines, TandryError>> HTTPTransport::streamRepeatingNonce(TandryCall call) {
  auto lines = co_await openStream(call);
  if (!lines && retriesNonce(lines.error())) lines = co_await openStream(call);
  co_return lines;
}

Task<std::expected<TandryReply, TandryError>> HTTPTransport::uploadRepeatingNonce(TandryCall call, Progress progress) {
  auto reply = co_await uploadOnce(call, progress);
  if (!reply && retriesNonce(reply.error())) reply = co_await uploadOnce(call, progress);
  co_return reply;
}

Task<std::expected<TandryLines, TandryError>> HTTPTransport::stream(const TandryCall& call) {
  return Runtime::asCancelled(streamRepeatingNonce(call));
}

Task<std::expected<TandryReply, TandryError>> HTTPTransport::upload(const TandryCall& call, const Progress& progress) {
  return Runtime::asCancelled(uploadRepeatingNonce(call, progress));
}

}  // namespace Tandry
