#pragma once

#include "Tandry/Runtime/SystemLog.hpp"

namespace Tandry {

// A sink of the SDK's log that redacts every line's message, hands it to every console recorder (an
// entry under "tandry.<category>", kept while that recorder records), then on to `next` (standard
// error when empty).
SystemLog::Sink redactingLogSink(SystemLog::Sink next);

// Puts the redaction in front of whatever sink the SDK's log has; done once in the process (the
// client does it when it is made), so nothing the SDK logs is written unredacted.
void redactSDKLog();

}  // namespace Tandry
