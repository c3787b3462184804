#pragma once

#include "Tandry/Runtime/Task.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace TandryAnalytics {

// The app-tracking permission as the platform reports it. This system has none: the default
// provider answers "restricted", and asking answers the same at once without showing anything.
// Another provider can be given (tests, a platform that has one). It keeps and sends nothing.
class Tracking {
 public:
  enum class Status { notDetermined, restricted, denied, authorized };

  struct Provider {
    std::function<std::uint64_t()> status;
    std::function<Tandry::Runtime::Task<std::uint64_t>()> request;
  };

  Tracking() = default;
  explicit Tracking(Provider provider) : provider_(std::move(provider)) {}

  Status status() const;
  Tandry::Runtime::Task<Status> requestAuthorization() const;

  // 0 to 3 give the four statuses in order; any other value is denied.
  static Status fromPlatform(std::uint64_t value);
  static std::string_view rawValue(Status status);
  // Exactly the four raw texts, case-sensitive.
  static std::optional<Status> fromRaw(std::string_view raw);

 private:
  Provider provider_;
};

}  // namespace TandryAnalytics
