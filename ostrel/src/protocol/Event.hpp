#pragma once
// One engine event for the application: an object whose "type" names the kind, with the kind's
// members. Optional members are left out when they have no value, never written as null.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace ostrel::event {

class Event {
 public:
  static Event started(const std::string& provider, const std::string& model);
  static Event text(const std::string& text);
  static Event thinking(const std::string& text);
  static Event tool(const std::string& id, const std::string& name, const nlohmann::json& input,
                    const std::optional<std::string>& helper);
  static Event toolDone(const std::string& id, const std::string& output, bool failed, bool denied,
                        const std::optional<std::string>& helper);
  static Event helper(const std::string& id, const std::string& model, const std::string& task);
  static Event helperDone(const std::string& id, const std::string& report, bool failed);
  static Event limit(const std::string& provider, const std::string& model, std::optional<std::uint64_t> resetsAt,
                     const std::string& message);
  static Event switched(const std::string& from, const std::string& to);
  static Event notice(const std::string& text);

  // The kind: "started", "text", "tool", ...
  const std::string& type() const;
  // The whole event object, "type" included.
  const nlohmann::json& json() const { return value_; }

 private:
  explicit Event(nlohmann::json value) : value_(std::move(value)) {}
  nlohmann::json value_;
};

}  // namespace ostrel::event
