/*
 * Maps measure kinds to and from text and times a named span. The start is read when the trace is
 * built; a stop reports the time since then to the sink and changes nothing, so a second stop
 * reports again from the same start.
 */
#include "TandryAnalytics/PerformanceTrace.hpp"

namespace TandryAnalytics {

std::string_view rawValue(Measure kind) {
  switch (kind) {
    case Measure::custom: return "custom";
    case Measure::screen: return "screen";
    case Measure::appStart: return "app_start";
    case Measure::network: return "network";
  }
  return "custom";
}

std::optional<Measure> measureKind(std::string_view raw) {
  // Searching through rawValue keeps both directions in agreement; a new kind must join this list
  // or its text gives nullopt.
  for (auto kind : {Measure::custom, Measure::screen, Measure::appStart, Measure::network})
    if (rawValue(kind) == raw) return kind;
  return std::nullopt;
}

PerformanceTrace::PerformanceTrace(std::string name, std::shared_ptr<MeasureSink> sink,
                                   std::shared_ptr<const Tandry::Runtime::Clock> clock)
    : name_(std::move(name)), sink_(std::move(sink)), clock_(std::move(clock)), started_(clock_->wallNow()) {}

void PerformanceTrace::stop(const std::map<std::string, std::string>& attributes) const {
  // Wall time, in milliseconds: 0.25 s gives 250, and a clock set back gives a negative value.
  const double elapsed = (clock_->wallNow().secondsSince1970 - started_.secondsSince1970) * 1000.0;
  if (sink_) sink_->measure(name_, elapsed, Measure::custom, attributes);
}

}  // namespace TandryAnalytics
