#include "Tandry/Console/ConsoleEvent.hpp"

#include "Tandry/Runtime/SystemLog.hpp"
#include "Tandry/Text/Texts.hpp"

#include <exception>
#include <vector>

namespace Tandry {

void ConsoleEventBus::add(std::shared_ptr<ConsoleSink> sink) {
  if (!sink) return;
  std::lock_guard guard(lock_);
  sinks_[sink.get()] = std::move(sink);
}

void ConsoleEventBus::remove(const ConsoleSink* sink) {
  std::lock_guard guard(lock_);
  sinks_.erase(sink);
}

void ConsoleEventBus::record(const ConsoleEvent& event) {
  std::vector<std::shared_ptr<ConsoleSink>> sinks;
  {
    std::lock_guard guard(lock_);
    if (sinks_.empty()) return;
    sinks.reserve(sinks_.size());
    for (const auto& [key, sink] : sinks_) sinks.push_back(sink);
  }
  for (const auto& sink : sinks) {
    try {
      sink->receive(event);
    } catch (...) {
      if (!toldThrow_.exchange(true))
        SystemLog::write(SystemLog::Level::error, "console", Texts::consoleSinkThrew);
    }
  }
}

}  // namespace Tandry
