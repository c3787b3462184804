#include "Tandry/Runtime/Cancelled.hpp"
#include "support/BackendFixture.hpp"

#include <boost/beast/core/error.hpp>
#include <boost/system/system_error.hpp>

#include <atomic>
#include <mutex>
#include <random>
#include <thread>

using namespace Tandry;
using nlohmann::json;
using Runtime::Task;
using Tandry::Testing::BackendFixture;
using Tandry::Testing::runTask;
using Tandry::Testing::TestBackend;

namespace {

class HTTPStreamTest : public BackendFixture {
 protected:
  struct Read {
    std::vector<std::string> lines;
    std::string failure;  // the code of a TandryError, or "other"
    std::optional<TandryError> opening;
  };

  Read streamed(HTTPTransport& transport, TandryCall call) {
    Read read;
    runTask([&]() -> Task<void> {
      auto lines = co_await transport.stream(call);
      if (!lines) {
        read.opening = lines.error();
        co_return;
      }
      try {
        while (auto batch = co_await lines->next()) read.lines.insert(read.lines.end(), batch->begin(), batch->end());
      } catch (const TandryError& error) {
        read.failure = error.code;
      } catch (const boost::system::system_error&) {
        read.failure = "other";
      }
    });
    return read;
  }

  // Opens the events stream and hands it to `read` (a coroutine of the stream), in one task; the
  // description of a failure to open it, or "".
  template <class Read>
  std::string reading(HTTPTransport& transport, Read read) {
    std::string failure;
    runTask([&]() -> Task<void> {
      auto lines = co_await transport.stream(events());
      if (!lines) {
        failure = lines.error().description();
        co_return;
      }
      auto done = read(*lines);
      co_await std::move(done);
    });
    return failure;
  }

  static TandryCall events() {
    return TandryCall("Events", "GET", "/events", {{"ApiKeyAuth"}}, {{200, TandryAnswerKind::raw}}, false);
  }
};

class Sink final : public NetworkExchangeSink {
 public:
  long long currentEpoch() override { return 1; }
  void started(const NetworkExchangeStart&) override {}
  void ended(const NetworkExchangeEnd& end) override { ends.push_back(end); }
  std::vector<NetworkExchangeEnd> ends;
};

json chunk(const std::string& data, int delay = 0) { return {{"data", data}, {"delay_ms", delay}}; }
json bytes(const std::string& data) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned value = 0;
  int bits = 0;
  for (unsigned char c : data) {
    value = value << 8 | c;
    bits += 8;
    while (bits >= 6) out += alphabet[(value >> (bits -= 6)) & 63];
  }
  if (bits > 0) out += alphabet[(value << (6 - bits)) & 63];
  while (out.size() % 4) out += '=';
  return {{"b64", out}};
}

}  // namespace

TEST_F(HTTPStreamTest, LinesKeepTheirLineFeedsWhereverTheWritesSplitThem) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* name;
    json chunks;
    Lines lines;
  } cases[] = {
      {"three lines with a blank one",
       json::array({chunk("data: one\n\ndata: three\n")}),
       {"data: one\n", "\n", "data: three\n"}},
      {"a last line without a line feed", json::array({chunk("a\nb")}), {"a\n", "b"}},
      {"CR LF kept", json::array({chunk("a\r\n\r\n")}), {"a\r\n", "\r\n"}},
      {"lines cut mid-line, several to a write",
       json::array({chunk("data: a\ndata: b", 30), chunk("c\ndata: d\n\n", 30)}),
       {"data: a\n", "data: bc\n", "data: d\n", "\n"}},
      {"CR and LF in separate writes",
       json::array({chunk("data: x\r", 30), chunk("\ndata: y", 30), chunk("\n", 30)}),
       {"data: x\r\n", "data: y\n"}},
      {"invalid UTF-8",
       json::array({bytes("a\xFF\xFE"
                          "b\n")}),
       {"a\xEF\xBF\xBD\xEF\xBF\xBD"
        "b\n"}},
      {"a character split across writes", json::array({bytes("\xC3"), bytes("\xA9\n")}), {"\xC3\xA9\n"}},
      {"an empty body", json::array({chunk("")}), {}},
  };
  auto t = transport();
  for (const auto& c : cases) {
    backend.answer(
        json::array({{{"status", 200}, {"headers", {{"Content-Type", "text/event-stream"}}}, {"chunks", c.chunks}}}));
    auto read = streamed(*t, events());
    ASSERT_FALSE(read.opening) << c.name << ": " << read.opening->description();
    EXPECT_EQ(read.lines, c.lines) << c.name;
    EXPECT_EQ(read.failure, "") << c.name;
  }
  auto request = backend.requests()[0];
  EXPECT_EQ(TestBackend::header(request, "Accept"), "text/event-stream");
}

// Megabytes in writes of uneven sizes: many TLS records to a read of the socket, reads cut
// anywhere in a record, a chunk or a line, and pieces of the body filled to their end.
TEST_F(HTTPStreamTest, ALongStreamComesWholeAndInOrderAndItsConnectionIsKept) {
  std::vector<std::string> sent;
  std::string body;
  for (int i = 0; body.size() < 3'000'000; ++i) {
    sent.push_back("data: " + std::to_string(i) + " " + std::string(static_cast<std::size_t>(i * 37 % 700), 'a' + i % 26) + "\n");
    body += sent.back();
  }
  json chunks = json::array();
  const std::size_t sizes[] = {1, 7, 16384, 16385, 65536, 300000, 1000000, 5};
  for (std::size_t at = 0, k = 0; at < body.size(); ++k) {
    const std::size_t size = std::min(sizes[k % std::size(sizes)], body.size() - at);
    chunks.push_back(chunk(body.substr(at, size)));
    at += size;
  }
  // Chunked, then the same bytes with their length told.
  backend.answer(json::array({{{"status", 200}, {"chunks", chunks}},
                              {{"status", 200}, {"body", body}},
                              {{"status", 200}, {"headers", {{"Content-Length", "6"}}}, {"body", "after\n"}}}));
  auto t = transport();
  for (const char* framing : {"chunked", "with a length"}) {
    auto read = streamed(*t, events());
    EXPECT_EQ(read.failure, "") << framing;
    EXPECT_TRUE(read.lines == sent) << framing << ": " << read.lines.size() << " lines of " << sent.size();
  }
  EXPECT_EQ(streamed(*t, events()).lines, std::vector<std::string>{"after\n"}) << "the next exchange on the kept connection";
}

// The stream reads into the texts of batches its reader let go: batches the reader still holds
// must stay as they came, however many are read after them.
TEST_F(HTTPStreamTest, BatchesTheReaderKeepsStayAsTheyCameWhileLaterOnesAreRead) {
  std::string body;
  for (int i = 0; body.size() < 2'000'000; ++i) body += "data: " + std::to_string(i) + std::string(i % 300, 'x') + "\n";
  // Writes a little apart, so that the stream reads many batches.
  json chunks = json::array();
  for (std::size_t at = 0; at < body.size(); at += 50'000) chunks.push_back(chunk(body.substr(at, 50'000), 5));
  backend.answer(json::array({{{"status", 200}, {"chunks", chunks}}}));
  auto t = transport();
  std::vector<TandryLineBatch> kept;
  const std::string failure = reading(*t, [&](TandryLines& lines) -> Task<void> {
    // Every other batch is let go at once, so the stream has texts to read into again.
    for (int n = 0; auto batch = co_await lines.next(); ++n)
      if (n % 2 == 0) kept.push_back(std::move(*batch));
  });
  ASSERT_EQ(failure, "");
  ASSERT_GE(kept.size(), 3u);
  // The kept batches are the even ones of the same cut: each must be a run of whole lines of the body.
  std::size_t from = 0;
  for (const auto& batch : kept) {
    const std::size_t at = body.find(batch.text(), from);
    ASSERT_NE(at, std::string::npos) << "a kept batch was changed after it was handed over";
    EXPECT_TRUE(at == 0 || body[at - 1] == '\n');
    from = at + batch.text().size();
  }
}

// Line lengths around the 64 bytes a mask covers: feeds at a block's first and last byte, lines
// that span many blocks, texts whose last bytes fill part of a block, and ends without a final line
// feed shorter and longer than a block.
TEST(TandryLineBatch, ItsLinesAreThoseAPlainSearchFindsWhateverTheirLengths) {
  struct Case {
    std::vector<std::size_t> lines;  // lengths with the line feed
    std::size_t unfinished;          // bytes after the last line feed
  };
  const std::vector<Case> cases = {{{}, 0},           {{1}, 0},           {{64}, 0},
                                   {{63, 1}, 0},      {{65, 63}, 1},      {{64, 64, 64}, 0},
                                   {{1, 1, 1, 200, 1}, 0}, {{71, 71, 71, 71, 71}, 30},
                                   {{300}, 0},        {{257, 2, 500, 3}, 0}, {{1000, 64, 1}, 100},
                                   {{}, 40},          {{128, 10}, 0},     {{5}, 5000}};
  for (const auto& [lines, unfinished] : cases) {
    std::string text;
    std::vector<std::size_t> starts;
    for (std::size_t length : lines) {
      starts.push_back(text.size());
      text.append(length - 1, static_cast<char>('a' + starts.size() % 26)) += '\n';
    }
    if (unfinished > 0) starts.push_back(text.size());
    text.append(unfinished, 'z');
    TandryLineBatch batch(text);
    EXPECT_TRUE(batch.isASCII());
    std::vector<std::string_view> walked(batch.begin(), batch.end());
    ASSERT_EQ(walked.size(), starts.size()) << text.size() << " bytes";
    for (std::size_t i = 0; i < walked.size(); ++i) {
      const std::size_t stop = i + 1 < starts.size() ? starts[i + 1] : text.size();
      EXPECT_EQ(walked[i].data(), batch.text().data() + starts[i]) << "line " << i << " of " << text.size() << " bytes";
      EXPECT_EQ(walked[i].size(), stop - starts[i]) << "line " << i << " of " << text.size() << " bytes";
    }
  }
}

// Texts of every size up to a few blocks, with line feeds and bytes past ASCII strewn at random:
// the lines are those a search from each line's start finds, in the batch and in a copy of it.
TEST(TandryLineBatch, ItsLinesAndASCIIAreThoseOfAPlainSearchOverRandomTexts) {
  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    std::string text(random() % 400, 'a');
    const unsigned spacing = 1 + random() % 80;
    for (char& c : text)
      if (random() % spacing == 0)
        c = '\n';
      else if (random() % 500 == 0)
        c = '\xC3';
    std::vector<std::size_t> stops;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t feed = text.find('\n', at);
      at = feed == std::string::npos ? text.size() : feed + 1;
      stops.push_back(at);
    }
    const TandryLineBatch batch(text);
    const TandryLineBatch copy(batch);
    for (const TandryLineBatch* walked : {&batch, &copy}) {
      std::vector<std::size_t> found;
      std::size_t at = 0;
      for (std::string_view line : *walked) {
        EXPECT_EQ(line.data(), walked->text().data() + at) << "round " << round;
        at += line.size();
        found.push_back(at);
      }
      EXPECT_EQ(found, stops) << "round " << round << ", " << text.size() << " bytes";
      EXPECT_EQ(walked->isASCII(), text.find('\xC3') == std::string::npos) << "round " << round;
    }
  }
}

// One byte past ASCII anywhere tells, in the whole blocks as in the last bytes, and leaves the
// lines as they are; a copy walks the same lines in its own text, and a batch moved from is empty.
TEST(TandryLineBatch, TellsWhetherItsTextIsASCIIAndItsCopiesWalkTheirOwnText) {
  const std::string line = "data: 0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef\n";
  std::string ascii;
  for (int i = 0; i < 9; ++i) ascii += line;
  for (std::size_t at : {std::size_t{0}, std::size_t{63}, std::size_t{64}, std::size_t{300}, ascii.size() - 2}) {
    std::string text = ascii;
    text[at] = '\xC3';
    TandryLineBatch batch(text);
    EXPECT_FALSE(batch.isASCII()) << "byte " << at;
    EXPECT_EQ(std::vector<std::string_view>(batch.begin(), batch.end()).size(), 9u) << "byte " << at;
  }
  TandryLineBatch first(ascii);
  TandryLineBatch copy(first);
  std::vector<std::string_view> lines(copy.begin(), copy.end());
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines.front().data(), copy.text().data());
  EXPECT_EQ(lines.back(), line);
  TandryLineBatch moved(std::move(first));
  EXPECT_EQ(std::vector<std::string_view>(moved.begin(), moved.end()), lines);
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(first.begin(), first.end());
}

TEST(TandryLineBatch, ItsTextGoesBackToItsPoolOnceWhenItEndsAndACopyHasItsOwn) {
  auto pool = std::make_shared<TandryTextPool>();
  const std::string text(100'000, 'a');
  {
    TandryLineBatch first(text, pool);
    TandryLineBatch copy(first);
    TandryLineBatch moved(std::move(first));
    EXPECT_EQ(copy.text(), text);
    EXPECT_EQ(moved.text(), text);
    // A batch assigned over gives its own text back first.
    moved = TandryLineBatch(std::string(200'000, 'b'), pool);
    EXPECT_GE(pool->take().capacity(), text.size());
    EXPECT_EQ(moved.text(), std::string(200'000, 'b'));
  }
  // Only the assigned text came back at the end: the copy's is its own, the moved-from had none.
  std::string back = pool->take();
  EXPECT_TRUE(back.empty());
  EXPECT_GE(back.capacity(), 200'000u);
  EXPECT_LT(pool->take().capacity(), 100'000u);
}

TEST_F(HTTPStreamTest, AnyTwoHundredAnswerIsStreamedAndTheCallsAcceptIsReplaced) {
  auto t = transport();
  auto c = events();
  c.headers()["Accept"] = "application/json";
  backend.answer(json::array(
      {{{"status", 204}}, {{"status", 202}, {"headers", {{"Content-Type", "text/plain"}}}, {"body", "x\n"}}}));
  EXPECT_TRUE(streamed(*t, c).lines.empty());
  EXPECT_EQ(streamed(*t, c).lines, std::vector<std::string>{"x\n"});
  EXPECT_EQ(TestBackend::header(backend.requests()[0], "Accept"), "text/event-stream");
}

TEST_F(HTTPStreamTest, ARefusedStreamGivesTheErrorOfItsFirst64KiB) {
  auto t = transport();
  auto sink = std::make_shared<Sink>();
  t->exchanges = sink;
  backend.answer(json::array(
      {{{"status", 500}, {"body", std::string(100000, 'e')}},
       {{"status", 403}, {"body", R"({"error":"pow_required","challenge":{"id":"c","prefix":"p","difficulty":1}})"}}}));
  auto refused = streamed(*t, events());
  ASSERT_TRUE(refused.opening);
  EXPECT_EQ(refused.opening->code, "http_500");
  EXPECT_EQ(refused.opening->body->stringValue()->size(), 65536u);
  ASSERT_EQ(sink->ends.size(), 1u);
  EXPECT_EQ(sink->ends[0].body->size(), 65536u);
  EXPECT_EQ(sink->ends[0].status, 500);
  auto challenged = streamed(*transport(nullptr, true), events());
  EXPECT_EQ(challenged.opening->code, "pow_required") << "streams never solve proof of work";
}

TEST_F(HTTPStreamTest, ALineLongerThanOneMebibyteEndsTheStream) {
  auto t = transport();
  backend.answer(
      json::array({{{"status", 200}, {"body", "short\n" + std::string(1024 * 1024 + 1, 'x') + "\nafter\n"}}}));
  auto read = streamed(*t, events());
  EXPECT_EQ(read.lines, std::vector<std::string>{"short\n"});
  EXPECT_EQ(read.failure, "line_too_long");
  backend.answer(json::array({{{"status", 200}, {"body", std::string(1024 * 1024, 'y') + "\n"}}}));
  EXPECT_EQ(streamed(*t, events()).lines.at(0).size(), 1024u * 1024 + 1) << "a line of exactly 1 MiB is kept";
}

// A reader that stops reading holds the sender back (TCP does, once the stream has read a few
// batches ahead) rather than the stream reading on into memory; once it reads again, the rest comes
// whole.
TEST_F(HTTPStreamTest, AReaderThatStopsHoldsTheSenderBackAndTheRestComesWhenItReadsOn) {
  const std::string line = "data: " + std::string(58, 'x') + "\n";
  const std::size_t total = line.size() * 1'500'000;
  backend.answer(json::array({{{"status", 200}, {"generate", {{"line", line}, {"total", total}}}}}));
  auto generated = [&] { return backend.command({{"cmd", "generated"}})["bytes"].get<std::size_t>(); };
  const std::size_t before = generated();
  auto t = transport();
  std::size_t held = 0, bytes = 0, wrongLines = 0;
  const std::string failure = reading(*t, [&](TandryLines& lines) -> Task<void> {
    auto first = co_await lines.next();
    if (!first) co_return;
    // Not reading: the writes stop once the buffers on the way are full (steady for a while).
    for (std::size_t last = generated() - before, rounds = 0; rounds < 150; ++rounds) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      held = generated() - before;
      if (held == last) break;
      last = held;
    }
    auto count = [&](const TandryLineBatch& batch) {
      for (std::string_view piece : batch) {
        bytes += piece.size();
        if (piece != line) ++wrongLines;
      }
    };
    count(*first);
    while (auto batch = co_await lines.next()) count(*batch);
  });
  ASSERT_EQ(failure, "");
  EXPECT_LT(held, total / 2) << "the stream read on while its reader did not";
  EXPECT_EQ(bytes, total);
  EXPECT_EQ(wrongLines, 0u);
}

// A reader that falls behind a burst then waits for the socket a batch of bytes at a time: the
// short line after the burst, before a silence, must come without waiting for bytes to make up a
// batch.
TEST_F(HTTPStreamTest, TheLineAfterABurstComesBeforeTheSilenceAfterItEnds) {
  std::string burst;
  while (burst.size() < 2'000'000) burst += "data: " + std::string(90, 'b') + "\n";
  backend.answer(json::array(
      {{{"status", 200}, {"chunks", json::array({chunk(burst), chunk("data: last\n"), chunk("data: end\n", 1500)})}}}));
  auto t = transport();
  const auto started = std::chrono::steady_clock::now();
  std::optional<std::chrono::steady_clock::duration> lastAfter;
  std::size_t bytes = 0;
  const std::string failure = reading(*t, [&](TandryLines& lines) -> Task<void> {
    for (bool first = true; auto batch = co_await lines.next(); first = false) {
      // Behind the burst: the socket holds far more than a batch when the reader comes back.
      if (first) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      for (std::string_view line : *batch) {
        bytes += line.size();
        if (line == "data: last\n") lastAfter = std::chrono::steady_clock::now() - started;
      }
    }
  });
  ASSERT_EQ(failure, "");
  EXPECT_EQ(bytes, burst.size() + 21);
  ASSERT_TRUE(lastAfter);
  EXPECT_LT(*lastAfter, std::chrono::milliseconds(1000)) << "the line waited for the write after the silence";
}

TEST_F(HTTPStreamTest, ALostConnectionEndsTheSequenceWithItsFailure) {
  auto t = transport();
  backend.answer(json::array({{{"status", 200},
                               {"headers", {{"Content-Length", "100"}}},
                               {"close", true},
                               {"chunks", json::array({chunk("one\n")})}}}));
  auto read = streamed(*t, events());
  EXPECT_EQ(read.lines, std::vector<std::string>{"one\n"});
  EXPECT_EQ(read.failure, "network_error") << "the SDK's own error, not the TLS layer's";
}

TEST_F(HTTPStreamTest, TheTimeOutIsForSilenceNotForTheWholeStream) {
  auto t = transport(nullptr, false, HTTPSession::make({std::chrono::milliseconds(400), backend.caFile()}));
  json steady = json::array();
  for (int i = 0; i < 8; ++i) steady.push_back(chunk("tick\n", 150));
  backend.answer(json::array({{{"status", 200}, {"chunks", steady}},
                              {{"status", 200}, {"chunks", json::array({chunk("a\n"), chunk("b\n", 1500)})}}}));
  EXPECT_EQ(streamed(*t, events()).lines, std::vector<std::string>(8, "tick\n")) << "1.2 s in all, never 400 ms silent";

  std::vector<std::string> read;
  std::optional<TandryError> failure;
  runTask([&]() -> Task<void> {
    auto lines = co_await t->stream(events());
    if (!lines) co_return;
    try {
      while (auto batch = co_await lines->next()) read.insert(read.end(), batch->begin(), batch->end());
    } catch (const TandryError& error) {
      failure = error;
    }
  });
  EXPECT_EQ(read, std::vector<std::string>{"a\n"});
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code, "network_error");
  EXPECT_TRUE(failure->message.starts_with("Events: the answer stopped for 0.4 seconds (after ")) << failure->message;
}

TEST_F(HTTPStreamTest, StoppingTheReaderStopsTheStream) {
  auto t = transport();
  json many = json::array();
  for (int i = 0; i < 50; ++i) many.push_back(chunk("tick\n", 50));
  backend.answer(json::array({{{"status", 200}, {"chunks", many}}}));
  std::vector<std::string> read;
  auto started = std::chrono::steady_clock::now();
  runTask([&]() -> Task<void> {
    auto lines = co_await t->stream(events());
    if (!lines) co_return;
    while (auto batch = co_await lines->next()) {
      read.insert(read.end(), batch->begin(), batch->end());
      if (read.size() >= 2) break;
    }
  });
  EXPECT_GE(read.size(), 2u);
  EXPECT_LT(read.size(), 50u);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2000));
}

TEST_F(HTTPStreamTest, UploadsReportProgressUpToTheBodySize) {
  auto t = transport();
  std::string body(300000, 'u');
  auto c = TandryCall("Upload", "PUT", "/upload", {{"ApiKeyAuth"}}, {{200, TandryAnswerKind::json}}, false);
  c.setBody(TandryBody::raw(body, "application/octet-stream"));
  std::mutex mutex;
  std::vector<std::pair<std::int64_t, std::int64_t>> reports;
  backend.answer(json::array({{{"status", 200}, {"body", "{\"ok\":true}"}}, {{"status", 201}}}));
  std::expected<TandryReply, TandryError> reply = std::unexpected(TandryError{});
  runTask([&]() -> Task<void> {
    reply = co_await t->upload(c, [&](std::int64_t sent, std::int64_t expected) {
      std::lock_guard lock(mutex);
      reports.emplace_back(sent, expected);
    });
  });
  ASSERT_TRUE(reply) << reply.error().description();
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back(), std::make_pair(std::int64_t{300000}, std::int64_t{300000}));
  EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
  EXPECT_EQ(TestBackend::body(backend.requests()[0]).size(), body.size());

  auto empty = TandryCall("Upload", "POST", "/upload", {{"ApiKeyAuth"}}, {{200, TandryAnswerKind::json}}, false);
  runTask([&]() -> Task<void> { reply = co_await t->upload(empty); });
  EXPECT_EQ(reply.error().code, "undeclared_answer");
  EXPECT_EQ(TestBackend::header(backend.requests()[1], "Content-Length"), "0");
}

TEST_F(HTTPStreamTest, AStreamOutlivesItsTransportAndOpensAgainForAFreshNonce) {
  HTTPTransport::Proof proof = [](std::string, URL, std::optional<std::string> nonce)
      -> Task<std::expected<std::optional<std::string>, TandryError>> { co_return nonce.value_or("none"); };
  auto t = transport(proof);
  backend.answer(
      json::array({{{"status", 401}, {"body", R"({"error":"use_dpop_nonce"})"}, {"headers", {{"DPoP-Nonce", "n-2"}}}},
                   {{"status", 200}, {"chunks", json::array({chunk("a\n", 0), chunk("b\n", 150)})}}}));
  std::vector<std::string> read;
  runTask([&]() -> Task<void> {
    auto lines = co_await t->stream(events());
    if (!lines) co_return;
    t.reset();  // the reader holds only the body and the stream
    while (auto batch = co_await lines->next()) read.insert(read.end(), batch->begin(), batch->end());
  });
  EXPECT_EQ(read, (std::vector<std::string>{"a\n", "b\n"}));
  auto requests = backend.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(TestBackend::header(requests[1], "DPoP"), "n-2");
}

TEST(HeaderFields, NamesAreLowercasedAndTheLaterValueWins) {
  HTTPResponseHead head{200, {{"X-Request-Id", "r"}, {"Content-Type", "a"}, {"content-type", "b"}}};
  EXPECT_EQ(headerFields(head), (std::map<std::string, std::string>{{"x-request-id", "r"}, {"content-type", "b"}}));
}
