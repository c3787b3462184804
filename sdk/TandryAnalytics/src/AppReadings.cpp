/*
 * Supplies the app version, the system version and the SDK's own text. The app version sits in one
 * process-wide locked slot, which the standard readings consult at each call, so a version set
 * after they were made is still seen.
 */
#include "TandryAnalytics/AppReadings.hpp"

#include "Tandry/Call/CommonHeaders.hpp"
#include "Tandry/Runtime/Locked.hpp"

#include <cctype>
#include <sys/utsname.h>

namespace TandryAnalytics {

namespace {

// A function-local static is built on first use, so the slot is ready even for a caller running
// during static initialisation.
Tandry::Locked<std::optional<std::string>>& stated() {
  static Tandry::Locked<std::optional<std::string>> version;
  return version;
}

}  // namespace

AppReadings AppReadings::standard() {
  return {.appVersion = [] { return applicationVersion(); },
          .attributionToken = []() -> std::optional<std::string> { return std::nullopt; },
          .inApp = true};
}

void setApplicationVersion(std::optional<std::string> version) {
  stated().withLock([&](auto& held) { held = std::move(version); });
}

std::optional<std::string> applicationVersion() {
  return stated().withLock([](const auto& held) { return held; });
}

// Takes up to three dot-separated digit runs and stops at anything else, leaving the rest 0:
// "6.8-rc1" gives "6.8.0" and "6.x" gives "6.0.0".
std::string osVersionOf(std::string_view release) {
  std::string parts[3] = {"0", "0", "0"};
  std::size_t at = 0;
  for (int part = 0; part < 3; ++part) {
    std::size_t end = at;
    while (end < release.size() && std::isdigit(static_cast<unsigned char>(release[end]))) ++end;
    if (end == at) break;
    parts[part] = std::string(release.substr(at, end - at));
    if (end >= release.size() || release[end] != '.') break;
    at = end + 1;
  }
  return parts[0] + "." + parts[1] + "." + parts[2];
}

std::string osVersion() {
  utsname name{};
  if (::uname(&name) != 0) return "0.0.0";
  return osVersionOf(name.release);
}

std::string sdkText() { return std::string(platformHeader) + "/" + std::string(Tandry::sdkVersion); }

}  // namespace TandryAnalytics
