#pragma once

#include <cstdint>

namespace Tandry {

// What the console keeps: bodies up to `inlineMaxBytes` inside their record, longer ones in a blob,
// none longer than `bodyMaxBytes`; the store's files within `diskBudgetBytes`, at most
// `maxSessions` launches.
struct ConsoleStorageLimits {
  std::int64_t inlineMaxBytes = 32768;
  std::int64_t bodyMaxBytes = 5242880;
  std::int64_t diskBudgetBytes = 33554432;
  int maxSessions = 20;

  static ConsoleStorageLimits standard() { return {}; }
  friend bool operator==(const ConsoleStorageLimits&, const ConsoleStorageLimits&) = default;
};

}  // namespace Tandry
