#include "Tandry/Runtime/SystemLog.hpp"

#include "Tandry/Runtime/Locked.hpp"

#include <cstdio>

namespace Tandry::SystemLog {

namespace {

Locked<Sink>& sink() {
  static Locked<Sink> held;
  return held;
}

std::string_view levelName(Level level) {
  switch (level) {
    case Level::debug:
      return "debug";
    case Level::info:
      return "info";
    case Level::error:
      return "error";
  }
  return "error";
}

}  // namespace

void write(Level level, std::string_view category, std::string_view message) {
  auto current = sink().withLock([](auto& held) { return held; });
  if (current) {
    current(level, category, message);
    return;
  }
  writeToStandardError(level, category, message);
}

void writeToStandardError(Level level, std::string_view category, std::string_view message) {
  std::fprintf(stderr, "%.*s[%.*s] %.*s: %.*s\n", int(subsystem.size()), subsystem.data(), int(category.size()),
               category.data(), int(levelName(level).size()), levelName(level).data(), int(message.size()),
               message.data());
}

Sink setSink(Sink replacement) {
  return sink().withLock([&](auto& held) { return std::exchange(held, std::move(replacement)); });
}

}  // namespace Tandry::SystemLog
