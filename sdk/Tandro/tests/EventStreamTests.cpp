/*
 * Checks server-sent event reading at two levels. The first tests feed text chunks straight into
 * the parser and compare the events that come out. The fixture tests script a local backend, open
 * a stream through a client made by the factory, and collect the decoded numbers together with one
 * string for how the stream ended. That string separates a failure to open, a failure in the
 * middle of reading and a plain end, which leaves it empty.
 */
#include "Tandro/TDSseParser.hpp"
#include "Tandro/Tandro.hpp"
#include "support/BackendFixture.hpp"
#include "support/FakeCore.hpp"
#include "support/RouteFailure.hpp"

#include <gtest/gtest.h>

namespace Tandro {
namespace {

using Event = TDSseParser::Event;
using Events = std::vector<Event>;

// One parser takes all the chunks, so a line or event cut at a chunk border is finished by the
// next one. Nothing is flushed at the end: an event without its closing blank line does not show
// up in the result.
Events parse(const std::vector<std::string>& chunks) {
  TDSseParser parser;
  Events events;
  for (const auto& chunk : chunks)
    for (auto& event : parser.consume(chunk)) events.push_back(std::move(event));
  return events;
}

TEST(TDSseParser, Lines) {
  struct Case {
    const char* name;
    std::vector<std::string> chunks;
    Events events;
  };
  // Each case gives the chunks and the events they must yield. In the split CR LF case the first
  // chunk ends in CR and the second starts with LF: the two must count as one line end, and only
  // the second pair closes the event. Two data lines "a" and "b" join as "a\nb", and just one
  // space after the colon is dropped, so two spaces leave " x".
  const std::vector<Case> cases{
      {"closed by a later chunk", {"data: [1]\n", "\n"}, {{std::nullopt, "[1]"}}},
      {"CR LF in one chunk", {"data: 1\r\n\r\n"}, {{std::nullopt, "1"}}},
      {"CR LF split across chunks", {"data: 1\r", "\n\r", "\n"}, {{std::nullopt, "1"}}},
      {"named, two data lines", {"event: tick\ndata: a\ndata: b\n\n"}, {{"tick", "a\nb"}}},
      {"no space", {"data:x\n\n"}, {{std::nullopt, "x"}}},
      {"one space kept", {"data:  x\n\n"}, {{std::nullopt, " x"}}},
      {"a blank line clears the name", {"event: a\n\ndata: 1\n\n"}, {{std::nullopt, "1"}}},
      {"comments, ids and retries", {": hi\nid: 4\nretry: 10\ndata: 1\n\n"}, {{std::nullopt, "1"}}},
      {"a lone CR stays in the line", {"data: 1\rdata: 2\n\n"}, {{std::nullopt, "1\rdata: 2"}}},
      {"empty data", {"data:\n\n"}, {{std::nullopt, ""}}},
      {"no data", {"\n\nevent: x\n\n"}, {}},
      {"unclosed", {"data: 1\n"}, {}},
      {"other letter case and bare names", {"Data: 1\ndata\n\n"}, {}},
      {"two events", {"data: 1\n\nevent: Error\ndata: 2\n\n"}, {{std::nullopt, "1"}, {"Error", "2"}}},
  };
  for (const auto& [name, chunks, events] : cases) EXPECT_EQ(parse(chunks), events) << name;
}

TEST(TDSseParser, LongLinesOverflowInLinearTime) {
  TDSseParser parser;
  const std::string block(64 * 1024, 'x');
  std::size_t fed = 0;
  parser.consume("data: ");
  // The 50 MiB bound ends the loop even if the parser does not report an overflow; the test then
  // fails instead of running on.
  while (!parser.overflowed() && fed < 50u * 1024 * 1024) {
    parser.consume(block);
    fed += block.size();
  }
  EXPECT_TRUE(parser.overflowed());
  // The overflow must be noticed by the block that crosses the limit, so at most one 64 KiB block
  // is fed beyond it.
  EXPECT_LE(fed, TDSseParser::maxPendingLine + block.size());
  // Many short lines never overflow.
  TDSseParser busy;
  std::size_t events = 0;
  // The limit is on one unfinished line, not on the total. Each call ends its line and its event,
  // so it returns exactly one event and leaves nothing pending.
  for (int i = 0; i < 20000; ++i) events += busy.consume("data: " + std::to_string(i) + "\n\n").size();
  EXPECT_EQ(events, 20000u);
  EXPECT_FALSE(busy.overflowed());
}

struct Tick {
  int n = 0;
  // Ties the JSON key "n" to the member, so {"n":1} decodes to a Tick with n = 1.
  static auto wireFields() { return std::tuple{wireField("n", &Tick::n)}; }
};

using Testing::RouteFailure;

struct Ticks {
  using Element = Tick;
  using Failure = RouteFailure;
  // The single path part "ticks" is what the scripted backend answers as "/ticks".
  TDRequest tdRequest() const { return {TDMethod::post, {"ticks"}, {}, {}, {}}; }
};

class EventStreams : public Tandry::Testing::BackendFixture {
 protected:
  void SetUp() override {
    BackendFixture::SetUp();
    // A skip in the base set-up does not leave this function by itself. Without the return, the
    // address of a backend that may not be running would be read.
    if (IsSkipped()) return;
    core = std::make_shared<Testing::FakeCore>(std::map<std::string, std::string>{{"backend", backend.base()}},
                                               [this](const Tandry::URL&) { return transport(); });
  }

  // The elements read and the failure that ended the stream, if any.
  std::pair<std::vector<int>, std::string> read(const std::shared_ptr<const TndBackendClient>& client) {
    std::vector<int> elements;
    std::string ended;
    // The coroutine writes to the locals above by reference, so it has to be finished before they
    // are returned.
    Tandry::Testing::runTask([&]() -> Tandry::Runtime::Task<void> {
      const Ticks route;
      auto stream = co_await client->stream(route);
      if (!stream) {
        ended = "open: " + stream.error().errorDescription();
        co_return;
      }
      // A failure after opening comes out of next() as an exception. The elements read before it
      // stay in the list, so a test can check both.
      try {
        while (auto tick = co_await stream->next()) elements.push_back(tick->n);
      } catch (const BackendError& error) {
        ended = error.code() + ": " + error.errorDescription();
      } catch (const Tandry::TandryError& error) {
        ended = "core " + error.code;
      }
    });
    return {elements, ended};
  }

  std::shared_ptr<Testing::FakeCore> core;
};

TEST_F(EventStreams, ElementsUntilTheEnd) {
  // The first cut falls inside the JSON of the second event and the second cut between CR and LF.
  // "Error" with a capital is an ordinary event name, so 3 is an element; the event with 4 has no
  // blank line after it and is left out.
  backend.answer({{{"path", "/ticks"},
                   {"headers", {{"Content-Type", "text/event-stream"}}},
                   {"chunks",
                    {{{"data", "data: {\"n\":1}\n\n: ping\n\ndata: {\"n\""}},
                     {{"data", ":2}\r"}, {"delay_ms", 20}},
                     {{"data", "\n\r\nevent: Error\ndata: {\"n\":3}\n\ndata: {\"n\":4}\n"}}}}}});
  auto [elements, ended] = read(tandro(core, "backend"));
  EXPECT_EQ(elements, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(ended, "");
  auto requests = backend.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(Tandry::Testing::TestBackend::header(requests[0], "accept"), "text/event-stream");
  EXPECT_EQ(Tandry::Testing::TestBackend::header(requests[0], "idempotency-key").size(), 37u);
}

TEST_F(EventStreams, EndingsWithAFailure) {
  struct Case {
    std::string body;
    std::vector<int> elements;
    std::string ended;
    bool cut = false;  // the connection closes after the body, without TLS close_notify
  };
  // An event named "error" ends the stream with its data as the reason, so the 2 behind it is not
  // read. An empty data line is still an event, and its empty text fails to decode as JSON.
  const std::vector<Case> cases{
      {"data: {\"n\":1}\n\nevent: error\ndata: quota\n\ndata: {\"n\":2}\n\n",
       {1},
       "stream_failed: stream failed: quota"},
      {"data: {\"n\":1}\n\ndata:\n\n", {1}, "decoding_error: Decoding error: "},
      {"data: {\"n\":1}\n\n", {1}, "network_error: POST /ticks: the answer was cut off after ", true},
  };
  for (const auto& [body, elements, ended, cut] : cases) {
    backend.answer({{{"path", "/ticks"}, {"close", cut}, {"chunks", {{{"data", body}}}}}});
    auto [gotElements, gotEnded] = read(tandro(core, "backend"));
    EXPECT_EQ(gotElements, elements) << body;
    // Only the start is compared, because the text goes on with details such as how much had
    // arrived before the cut.
    EXPECT_TRUE(gotEnded.starts_with(ended)) << gotEnded;
  }
  backend.answer({{{"path", "/ticks"}, {"status", 429}, {"body", R"({"error":"rate_limited"})"}}});
  EXPECT_EQ(read(tandro(core, "backend")).second, "open: Rate limited.");
}

TEST_F(EventStreams, ClientsThatCannotStream) {
  // The core lists only "backend". The client for another name still exists, and its stored reason
  // comes back as the error of opening the stream.
  EXPECT_EQ(read(tandro(core, "search")).second,
            "open: Tandry configuration: this environment has no backend named search (it has backend)");
  auto noStreams = std::make_shared<TndBackendClient>();
  noStreams->transport = std::make_shared<Testing::ScriptedTransport>();
  EXPECT_EQ(read(noStreams).second, "open: this backend's transport opens no streams");
}

TEST_F(EventStreams, AFiftyMegabyteLineIsRefused) {
  backend.answer({{{"path", "/ticks"},
                   {"generate", {{"line", "data: xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"}, {"total", 50 << 20}}}}});
  auto [elements, ended] = read(tandro(core, "backend"));
  EXPECT_TRUE(elements.empty());
  // The text has no "core " in front, so the failure was caught as a BackendError and not as a
  // TandryError.
  EXPECT_EQ(ended, "line_too_long: POST /ticks: an event-stream line is longer than 1 MiB")
      << "the core's failure reaches the caller as the library's own";
}

}  // namespace
}  // namespace Tandro
