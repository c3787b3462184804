#pragma once

#include "Tandry/Runtime/Clock.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace TandryAnalytics {

// The kind of a performance measure, as its "trace_type".
enum class Measure { custom, screen, appStart, network };
std::string_view rawValue(Measure kind);
std::optional<Measure> measureKind(std::string_view raw);

// Where a stopped trace goes: the analytics client queues it under performance consent.
class MeasureSink {
 public:
  virtual ~MeasureSink() = default;
  virtual void measure(const std::string& name, double valueMs, Measure kind,
                       const std::map<std::string, std::string>& attributes) = 0;
};

// A stopwatch started by name. Each stop records one custom measure of the milliseconds since the
// start (fractions kept); it may be stopped any number of times, from any thread. It keeps its
// sink alive; dropped without a stop it records nothing.
class PerformanceTrace {
 public:
  PerformanceTrace(std::string name, std::shared_ptr<MeasureSink> sink, std::shared_ptr<const Tandry::Runtime::Clock> clock);

  const std::string& name() const { return name_; }
  Tandry::Date started() const { return started_; }
  void stop(const std::map<std::string, std::string>& attributes = {}) const;

 private:
  std::string name_;
  std::shared_ptr<MeasureSink> sink_;
  std::shared_ptr<const Tandry::Runtime::Clock> clock_;
  Tandry::Date started_;
};

}  // namespace TandryAnalytics
