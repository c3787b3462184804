/*
 * Passes each event to the registered sinks in the order they were added, on the recording thread.
 */
#include "Tandry/Console/ConsoleEvent.hpp"

#include "Tandry/Runtime/SystemLog.hpp"
#include "Tandry/Text/Texts.hpp"

#include <algorithm>
#include <exception>
#include <vector>

namespace Tandry {

void ConsoleEventBus::add(std::shared_ptr<ConsoleSink> sink) {
  if (!sink) return;
  std::lock_guard guard(lock_);
  if (std::ranges::find(sinks_, sink) == sinks_.end()) sinks_.push_back(std::move(sink));
}

void ConsoleEventBus::remove(const ConsoleSink* sink) {
  std::lock_guard guard(lock_);
  std::erase_if(sinks_, [&](const auto& each) { return each.get() == sink; });
}

void ConsoleEventBus::record(const ConsoleEvent& event) {
  std::vector<std::shared_ptr<ConsoleSink>> sinks;
  {
    std::lock_guard guard(lock_);
    if (sinks_.empty()) return;
    // The copy lets sinks run without lock_, and keeps alive a sink that is removed meanwhile.
    sinks = sinks_;
  }
  for (const auto& sink : sinks) {
    try {
      sink->receive(event);
    } catch (...) {
      // One flag serves the whole bus, so only the first throw is logged; the remaining sinks
      // still get the event.
      if (!toldThrow_.exchange(true))
        SystemLog::write(SystemLog::Level::error, "console", Texts::consoleSinkThrew);
    }
  }
}

}  // namespace Tandry
