#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace TandryAnalytics {

// What analytics reads of the running application. The version is the one the application
// states (at build time, through setApplicationVersion), read at each call; there is no ad
// attribution service here, so the token is always absent.
struct AppReadings {
  std::function<std::optional<std::string>()> appVersion;
  std::function<std::optional<std::string>()> attributionToken;
  // False for an extension of the application; the application and its tools are applications.
  bool inApp = true;

  static AppReadings standard();
};

// The application's version for every analytics client of the process (none unsets it).
void setApplicationVersion(std::optional<std::string> version);
std::optional<std::string> applicationVersion();

// The operating system's version as major, minor and patch ("6.1.0"), from uname's release.
std::string osVersion();
// The release text reduced to its first three numbers; missing ones are 0.
std::string osVersionOf(std::string_view release);

// The platform word the analytics routes are sent with, and the SDK text of console reports:
// wire values the backend reads.
inline constexpr std::string_view platformHeader = "ios";
std::string sdkText();

}  // namespace TandryAnalytics
