#pragma once

namespace Tandry {

// Which events the analytics library records by itself.
struct AnalyticsOptions {
  bool install;
  bool appOpen;
  bool appBackground;
  bool sessionStart;
  bool appUpdated;
  bool timezone;
  bool network;
  bool appStart;

  static constexpr AnalyticsOptions allOn() { return {true, true, true, true, true, true, true, true}; }
  friend bool operator==(const AnalyticsOptions&, const AnalyticsOptions&) = default;
};

}  // namespace Tandry
