/*
 * Puts a redacting sink in front of the SDK's log, so each line reaches the recorders and the
 * earlier sink, or standard error if there was none, in redacted form.
 */
#include "Tandry/Console/ConsoleLog.hpp"

#include "Tandry/Console/ConsoleRecorder.hpp"
#include "Tandry/Console/Redaction.hpp"

#include <mutex>

namespace Tandry {

SystemLog::Sink redactingLogSink(SystemLog::Sink next) {
  return [next = std::move(next)](SystemLog::Level level, std::string_view category, std::string_view message) {
    auto redacted = redactedText(message);
    ConsoleRecorder::recordSDKLine(level, category, redacted);
    if (next) {
      next(level, category, redacted);
    } else {
      SystemLog::writeToStandardError(level, category, redacted);
    }
  };
}

void redactSDKLog() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Setting an empty sink is how the earlier one is obtained; the wrapper then takes its place.
    auto previous = SystemLog::setSink({});
    SystemLog::setSink(redactingLogSink(std::move(previous)));
  });
}

}  // namespace Tandry
