/*
 * Turns the platform's numeric tracking answer into a status, and a status into text and back.
 * Reading the status and requesting authorization both pass through the same mapping, and a
 * provider without a status function reads as restricted.
 */
#include "TandryAnalytics/Tracking.hpp"

namespace TandryAnalytics {

namespace {
constexpr std::uint64_t restrictedValue = 1;
}

Tracking::Status Tracking::status() const {
  return fromPlatform(provider_.status ? provider_.status() : restrictedValue);
}

Tandry::Runtime::Task<Tracking::Status> Tracking::requestAuthorization() const {
  // With no request function nothing is asked, and the current status is the answer.
  if (!provider_.request) co_return fromPlatform(provider_.status ? provider_.status() : restrictedValue);
  co_return fromPlatform(co_await provider_.request());
}

Tracking::Status Tracking::fromPlatform(std::uint64_t value) {
  switch (value) {
    case 0: return Status::notDetermined;
    case 1: return Status::restricted;
    case 2: return Status::denied;
    case 3: return Status::authorized;
    // An unknown number counts as denied, so only 3 yields authorized.
    default: return Status::denied;
  }
}

std::string_view Tracking::rawValue(Status status) {
  switch (status) {
    case Status::notDetermined: return "notDetermined";
    case Status::restricted: return "restricted";
    case Status::denied: return "denied";
    case Status::authorized: return "authorized";
  }
  return "denied";
}

std::optional<Tracking::Status> Tracking::fromRaw(std::string_view raw) {
  // A status left out of this list would have text that cannot be read back.
  for (auto status : {Status::notDetermined, Status::restricted, Status::denied, Status::authorized})
    if (rawValue(status) == raw) return status;
  return std::nullopt;
}

}  // namespace TandryAnalytics
