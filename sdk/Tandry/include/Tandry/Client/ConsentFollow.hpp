#pragma once

#include "Tandry/Consent/Consent.hpp"
#include "Tandry/Realtime/RealtimeSocket.hpp"

#include <memory>

namespace Tandry {

// Follows a consent topic as a channel of the socket: the broadcast "changed" tells its version or
// none, the snapshots and differences of the channel's state only a version they carry. Leaving
// removes the three listeners in order, then leaves the channel. Holds the socket weakly: once it
// is gone, following does nothing.
Consent::Follow consentFollowOver(std::shared_ptr<RealtimeSocket> socket);

}  // namespace Tandry
