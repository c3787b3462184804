// The hosted chat's cost: 10,000 recorded events (a long answer in 20-byte chunks with tool
// calls) decoded, folded and projected after every event as a view reads it, against parsing
// the same events with nlohmann::json::parse alone; and a copy plus an unchanged comparison of
// a state of 5,000 items. Prints ratios; the goals are a ratio of 3 and under a microsecond. The
// events are read as the chat reads what it hears (parseJSONValue).
#include "Tandro/Chat/ChatLog.hpp"

#include <Tandry/Text/JSONValue.hpp>
#include <Tandry/Text/TandryJSON.hpp>
#include <Tandry/Text/JSONValueText.hpp>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> recordedEvents(int count) {
  std::vector<std::string> events;
  events.push_back(R"({"type":"message","id":1,"data":{"client_id":"c1","author":"u1","text":"Write me a long answer","response_id":"r1"}})");
  events.push_back(R"({"type":"turn","id":2,"data":{"response_id":"r1","status":"running","user_id":"u1"}})");
  std::int64_t seq = 3;
  std::int64_t offset = 0;
  const std::string words = "Some streamed words, ";  // 21 bytes; 20 of them go out per chunk
  int call = 0;
  while (static_cast<int>(events.size()) < count) {
    if (events.size() % 50 == 0) {
      std::string id = "call" + std::to_string(call++);
      for (const char* status : {"running", "completed"}) {
        nlohmann::json tool{{"type", "tool"},
                            {"id", seq++},
                            {"data",
                             {{"call_id", id},
                              {"response_id", "r1"},
                              {"name", "search"},
                              {"status", status},
                              {"text_offset", offset},
                              {"input", {{"query", "chapter " + std::to_string(call)}}}}}};
        events.push_back(tool.dump());
      }
      continue;
    }
    std::string chunk = words.substr(0, 20);
    nlohmann::json text{{"type", "text"}, {"data", {{"response_id", "r1"}, {"offset", offset}, {"text", chunk}}}};
    events.push_back(text.dump());
    offset += 20;
  }
  events.resize(static_cast<std::size_t>(count));
  return events;
}

template <class F>
double best(int rounds, F&& run) {
  double fastest = 1e300;
  for (int round = 0; round < rounds; ++round) {
    auto start = Clock::now();
    run();
    fastest = std::min(fastest, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return fastest;
}

}  // namespace

int main() {
  auto events = recordedEvents(10000);
  std::size_t sink = 0;

  double parse = best(7, [&] {
    for (const auto& text : events) sink += nlohmann::json::parse(text).size();
  });

  double decoding = best(7, [&] {
    for (const auto& text : events) {
      auto value = Tandry::parseJSONValue(text);
      if (value && Tandro::ChatEvent::decode(*value)) ++sink;
    }
  });
  double folding = best(7, [&] {
    Tandro::ChatLog log;
    for (const auto& text : events) {
      auto value = Tandry::parseJSONValue(text);
      auto event = value ? Tandro::ChatEvent::decode(*value) : std::nullopt;
      if (!event) continue;
      log.at = log.next;
      log.next += 1;
      log.apply(*event);
    }
    sink += log.answers.size();
  });

  std::size_t parts = 0;
  double whole = best(7, [&] {
    Tandro::ChatLog log;
    std::optional<std::string> me = "u1";
    for (const auto& text : events) {
      auto value = Tandry::parseJSONValue(text);
      if (!value) continue;
      auto event = Tandro::ChatEvent::decode(*value);
      if (!event) continue;
      log.at = log.next;
      log.next += 1;
      log.apply(*event);
      auto state = log.state(me);
      sink += state.items.size();
      parts = state.responses.empty() ? 0 : state.responses.back()->parts.size();
    }
  });

  std::printf("chat events: %zu, answer parts at the end: %zu\n", events.size(), parts);
  std::printf("parse alone (nlohmann::json::parse): %.2f ms\n", parse * 1e3);
  std::printf("parse + decode: %.2f ms, + fold: %.2f ms\n", decoding * 1e3, folding * 1e3);
  std::printf("decode + fold + project after every event: %.2f ms\n", whole * 1e3);
  std::printf("ratio: %.2f (goal: at most 3)\n", whole / parse);

  // A state of 5,000 items: copied and compared unchanged.
  Tandro::ChatLog log;
  for (int index = 0; index < 2500; ++index) {
    Tandro::ChatEvent::Said said;
    said.seq = index + 1;
    said.clientId = "c" + std::to_string(index);
    said.author = "u1";
    said.text = "message " + std::to_string(index);
    log.at = log.next++;
    log.apply(Tandro::ChatEvent{said});
    log.at = log.next++;
    log.apply(Tandro::ChatEvent{Tandro::ChatEvent::TextChunk{"r" + std::to_string(index), 0, "an answer"}});
  }
  auto state = log.state("u1");
  const int copies = 1000000;
  std::size_t equal = 0;
  double copying = best(5, [&] {
    for (int index = 0; index < copies; ++index) {
      Tandro::TDChat::State copy = state;
      equal += copy == state ? 1 : 0;
    }
  });
  std::printf("state of %zu items: copy + unchanged comparison %.1f ns (goal: under 1000 ns)\n", state.items.size(),
              copying / copies * 1e9);
  return sink == 0 && equal == 0 ? 1 : 0;
}
