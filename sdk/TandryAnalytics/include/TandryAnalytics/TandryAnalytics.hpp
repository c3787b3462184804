#pragma once

#include <string_view>

// The usage and performance telemetry library; it reaches the backend only through Tandry.
namespace TandryAnalytics {

// The SDK version the library was built with; the same for all four libraries.
std::string_view sdkVersion();

}  // namespace TandryAnalytics
