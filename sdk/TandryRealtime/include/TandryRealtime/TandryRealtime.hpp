#pragma once

#include <string_view>

// The named realtime channels library; it reaches the backend only through Tandry.
namespace TandryRealtime {

// The SDK version the library was built with; the same for all four libraries.
std::string_view sdkVersion();

}  // namespace TandryRealtime

#include "TandryRealtime/Realtime.hpp"
#include "TandryRealtime/RealtimeChannel.hpp"
