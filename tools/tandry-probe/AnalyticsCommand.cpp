/*
 * Reads the command's words into AnalyticsArguments, captures numbered events through a client and
 * uploads them if asked. The words are checked first, then the consent text, and only then is a
 * client made, so input refused by either check ends with status 2 before the client document is
 * opened. Captures run one after another on the calling thread; the upload is a coroutine on a
 * loop of its own, started after the last capture.
 */
#include "Command.hpp"

#include "ProbeClient.hpp"

#include "TandryAnalytics/Analytics.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

struct AnalyticsArguments {
  std::string document;
  std::optional<std::string> caFile;
  std::optional<std::string> consent;
  long capture = 0;
  long every = 0;
  bool flush = false;
};

// A whole number of zero or more. stol stops at the first character it cannot use, so "12ms" gives
// used = 2 against a size of 4 and is refused; empty or out-of-range text throws and gives none as
// well.
std::optional<long> count(const std::string& text) {
  try {
    std::size_t used = 0;
    long value = std::stol(text, &used);
    if (used != text.size() || value < 0) return std::nullopt;
    return value;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<AnalyticsArguments> readAnalyticsArguments(const Arguments& arguments) {
  AnalyticsArguments read;
  std::vector<std::string> plain;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const auto& word = arguments[i];
    // An option in last place has no value and falls through to the plain words: "doc --ca" leaves
    // two of them, which the size check below refuses.
    const bool valued = i + 1 < arguments.size();
    if (word == "--ca" && valued) {
      read.caFile = arguments[++i];
    } else if (word == "--consent" && valued) {
      read.consent = arguments[++i];
    } else if ((word == "--capture" || word == "--every") && valued) {
      auto value = count(arguments[++i]);
      if (!value) return std::nullopt;
      (word == "--capture" ? read.capture : read.every) = *value;
    } else if (word == "--flush") {
      read.flush = true;
    } else {
      plain.push_back(word);
    }
  }
  if (plain.size() != 1) return std::nullopt;
  read.document = plain[0];
  return read;
}

}  // namespace

// A client with the consent options given captures events, printing each once its capture has
// returned (so it is in "queue.json"), and with --flush uploads what is queued.
int analyticsCommand(const Arguments& arguments) {
  using namespace Tandry;
  auto parsed = readAnalyticsArguments(arguments);
  if (!parsed) {
    std::fputs(usage.data(), stderr);
    return 2;
  }
  std::optional<ConsentOptions> consent;
  if (parsed->consent) {
    consent = consentOptions(*parsed->consent);
    if (!consent) {
      std::fprintf(stderr, "tandry-probe: %s is not consent options\n", parsed->consent->c_str());
      return 2;
    }
  }
  // This loop is never run, so work queued on the client's main executor is not carried out. It is
  // declared before the client so that it is destroyed after it.
  boost::asio::io_context unshown;
  auto client = probeClient(parsed->document, parsed->caFile, unshown.get_executor(), consent);
  if (!client) return client.error();
  auto analytics = TandryAnalytics::Analytics::of(*client);
  for (long i = 0; i < parsed->capture; ++i) {
    analytics->capture("probe.event", {{"i", JSONValue::number(static_cast<double>(i))}});
    std::printf("captured %ld\n", i);
    // Output to a pipe is buffered, so without this a reader would not see the line before the
    // pause or the next capture.
    std::fflush(stdout);
    if (parsed->every > 0) std::this_thread::sleep_for(std::chrono::milliseconds(parsed->every));
  }
  if (parsed->flush) {
    boost::asio::io_context context;
    boost::asio::co_spawn(
        context, [&]() -> Runtime::Task<void> { co_await analytics->flushAndWait(); }, boost::asio::detached);
    // Returns once the coroutine has ended, as this loop has no other work; the line below
    // therefore comes after flushAndWait.
    context.run();
    std::printf("flushed\n");
    std::fflush(stdout);
  }
  return 0;
}
