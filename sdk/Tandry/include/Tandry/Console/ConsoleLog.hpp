#pragma once

#include "Tandry/Runtime/SystemLog.hpp"

namespace Tandry {

// A sink of the SDK's log that redacts every line's message before it hands the line on to
// `next` (standard error when empty).
SystemLog::Sink redactingLogSink(SystemLog::Sink next);

// Puts the redaction in front of whatever sink the SDK's log has; done once in the process (the
// client does it when it is made), so nothing the SDK logs is written unredacted.
void redactSDKLog();

}  // namespace Tandry
