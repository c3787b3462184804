#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace Tandry {

// The SDK's log: subsystem "studio.tandry.sdk", a category per area ("keychain", "session",
// "auth") and a level. Entries go to standard error unless a sink is set (tests set one).
namespace SystemLog {

enum class Level { debug, info, error };

inline constexpr std::string_view subsystem = "studio.tandry.sdk";

using Sink = std::function<void(Level, std::string_view category, std::string_view message)>;

void write(Level level, std::string_view category, std::string_view message);
// Replaces the sink; an empty one restores standard error. Answers the previous sink.
Sink setSink(Sink sink);
// The line as it goes to standard error when no sink is set.
void writeToStandardError(Level level, std::string_view category, std::string_view message);

}  // namespace SystemLog

}  // namespace Tandry
