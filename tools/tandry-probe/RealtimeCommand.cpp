#include "Command.hpp"

#include "ProbeClient.hpp"

#include "Tandry/Runtime/Clock.hpp"
#include "Tandry/Runtime/SystemLog.hpp"
#include "Tandry/Text/TandryJSON.hpp"
#include "TandryRealtime/TandryRealtime.hpp"

#include <boost/asio/io_context.hpp>

#include <chrono>
#include <cstdio>
#include <future>
#include <mutex>
#include <thread>

namespace {

struct RealtimeArguments {
  std::string document;
  std::string name;
  std::optional<std::string> caFile;
  double seconds = 10;
  std::vector<std::string> events;
};

std::optional<RealtimeArguments> readRealtimeArguments(const Arguments& arguments) {
  RealtimeArguments read;
  std::vector<std::string> plain;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const bool valued = i + 1 < arguments.size();
    if (arguments[i] == "--ca" && valued) {
      read.caFile = arguments[++i];
    } else if (arguments[i] == "--event" && valued) {
      read.events.push_back(arguments[++i]);
    } else if (arguments[i] == "--for" && valued) {
      char* end = nullptr;
      const std::string& text = arguments[++i];
      read.seconds = std::strtod(text.c_str(), &end);
      if (end == text.c_str() || *end != '\0' || !(read.seconds >= 0) || read.seconds > 86'400) return std::nullopt;
    } else {
      plain.push_back(arguments[i]);
    }
  }
  if (plain.size() != 2) return std::nullopt;
  read.document = plain[0];
  read.name = plain[1];
  return read;
}

// One line at a time, whichever thread tells it.
void line(const std::string& text) {
  static std::mutex lock;
  std::lock_guard guard(lock);
  std::fputs((text + "\n").c_str(), stdout);
  std::fflush(stdout);
}

std::string compact(const Tandry::JSONValue& value) {
  auto document = value.json();
  if (!document) return "null";
  auto text = Tandry::TandryJSON::encode(*document);
  return text ? *text : "null";
}

std::string entriesText(const TandryRealtime::RealtimeChannel::Entries& entries) {
  Tandry::JSONValue::Object shown;
  for (const auto& [key, entry] : entries)
    shown[key] = Tandry::JSONValue::object(
        {{"life", Tandry::JSONValue::string(std::string(TandryRealtime::RealtimeChannel::rawValue(entry.life)))},
         {"v", entry.value}});
  return compact(Tandry::JSONValue::object(std::move(shown)));
}

void failed(const Tandry::TandryError& error) {
  if (error.code == "join_refused" && error.body)
    line("realtime refused " + compact(*error.body));
  else
    line("realtime error " + error.code + ": " + error.message);
}

}  // namespace

// Makes a client from a client document, joins the named channel through the realtime channel
// library and prints what happens on it until the time is up: the socket's states, every join
// (reconnects included), the broadcasts of the events asked for, the shared state after every
// change, refusals and failures. Then it leaves and disconnects.
int realtimeCommand(const Arguments& arguments) {
  using namespace Tandry;
  using Runtime::Task;
  auto parsed = readRealtimeArguments(arguments);
  if (!parsed) {
    std::fputs(usage.data(), stderr);
    return 2;
  }
  boost::asio::io_context unshown;
  auto client = probeClient(parsed->document, parsed->caFile, unshown.get_executor());
  if (!client) return 1;
  auto socket = (*client)->socket();

  // The socket's failures to open are told through the SDK's log.
  auto previous = SystemLog::setSink([](SystemLog::Level level, std::string_view category, std::string_view message) {
    if (level == SystemLog::Level::error && category == "realtime")
      line("realtime error network_error: " + std::string(message));
    else if (level == SystemLog::Level::error)
      SystemLog::writeToStandardError(level, category, message);
  });

  auto channel = TandryRealtime::realtime(*client)->channel(parsed->name);
  auto stopState = channel->onState([](const TandryRealtime::RealtimeChannel::Entries& entries) {
    line("realtime state " + entriesText(entries));
  });
  std::promise<void> finished;
  // The status lives on the socket's executor: followed there.
  auto following = Runtime::spawn(socket->executor(), [socket]() -> Task<void> {
    auto changes = socket->status()->changes();
    while (auto state = co_await changes.next()) line("realtime status " + std::string(RealtimeStatus::rawValue(*state)));
  });
  // The handlers are made here, outside the coroutine that registers them.
  std::function<void()> joinedLine = [name = parsed->name] { line("realtime joined " + name); };
  std::vector<std::pair<std::string, RealtimeSocket::Listener>> broadcastLines;
  for (const auto& event : parsed->events)
    broadcastLines.emplace_back(event, [event](const RealtimeSocket::Payload& payload) {
      line("realtime broadcast " + event + " " + compact(JSONValue::object(payload)));
    });
  RealtimeSocket::Listener refusedLine = [](const RealtimeSocket::Payload& payload) {
    line("realtime refused " + compact(JSONValue::object(payload)));
  };
  auto handle = socket->channel(parsed->name);
  auto joining = Runtime::spawn(socket->executor(), [&, channel]() -> Task<void> {
    co_await handle.onJoined(joinedLine);
    for (const auto& [event, listener] : broadcastLines) co_await channel->onBroadcast(event, listener);
    co_await channel->onRefused(refusedLine);
    // One join: the socket joins again on its own, after a drop or a close by the server and after
    // a refusal, each on its own back-off, and every join and refusal is shown by the listeners.
    auto joined = co_await channel->join();
    if (!joined) failed(joined.error());
  });
  Runtime::spawn(socket->executor(), [&, seconds = parsed->seconds]() -> Task<void> {
    co_await Runtime::waitReal(std::chrono::duration_cast<Runtime::Clock::Duration>(std::chrono::duration<double>(seconds)));
    finished.set_value();
  });
  finished.get_future().wait();
  joining.cancel();
  std::promise<void> left;
  Runtime::spawn(socket->executor(), [&, channel, socket]() -> Task<void> {
    co_await channel->leave();
    co_await socket->disconnect();
    left.set_value();
  });
  left.get_future().wait();
  // The last state reaches the follower before it stops.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  following.cancel();
  stopState();
  SystemLog::setSink(previous);
  return 0;
}
