/*
 * Builds the JSON object for each kind of event and wraps it in an Event. The constructor from
 * JSON is private, so callers go through these functions, and each of them puts a string under
 * "type". The member names are what the application reads, and they mix two styles, tool_done
 * beside resetsAt, so their exact spelling matters.
 */
#include "protocol/Event.hpp"

namespace ostrel::event {

using Json = nlohmann::json;

Event Event::started(const std::string& provider, const std::string& model) {
  return Event(Json{{"type", "started"}, {"provider", provider}, {"model", model}});
}

Event Event::text(const std::string& text) { return Event(Json{{"type", "text"}, {"text", text}}); }

Event Event::thinking(const std::string& text) { return Event(Json{{"type", "thinking"}, {"text", text}}); }

Event Event::tool(const std::string& id, const std::string& name, const Json& input,
                  const std::optional<std::string>& helper) {
  // input goes in as JSON, not as text, so a nested object stays an object.
  Json value{{"type", "tool"}, {"id", id}, {"name", name}, {"input", input}};
  if (helper) value["helper"] = *helper;
  return Event(std::move(value));
}

Event Event::toolDone(const std::string& id, const std::string& output, bool failed, bool denied,
                      const std::optional<std::string>& helper) {
  // failed and denied are written even when false; only helper may be absent.
  Json value{{"type", "tool_done"}, {"id", id}, {"output", output}, {"failed", failed}, {"denied", denied}};
  if (helper) value["helper"] = *helper;
  return Event(std::move(value));
}

Event Event::helper(const std::string& id, const std::string& model, const std::string& task) {
  return Event(Json{{"type", "helper"}, {"id", id}, {"model", model}, {"task", task}});
}

Event Event::helperDone(const std::string& id, const std::string& report, bool failed) {
  return Event(Json{{"type", "helper_done"}, {"id", id}, {"report", report}, {"failed", failed}});
}

Event Event::limit(const std::string& provider, const std::string& model, std::optional<std::uint64_t> resetsAt,
                   const std::string& message) {
  Json value{{"type", "limit"}, {"provider", provider}, {"model", model}, {"message", message}};
  if (resetsAt) value["resetsAt"] = *resetsAt;
  return Event(std::move(value));
}

Event Event::switched(const std::string& from, const std::string& to) {
  return Event(Json{{"type", "switched"}, {"from", from}, {"to", to}});
}

Event Event::notice(const std::string& text) { return Event(Json{{"type", "notice"}, {"text", text}}); }

// The reference points into this Event and must not outlive it. A moved-from Event holds null, on
// which at throws.
const std::string& Event::type() const { return value_.at("type").get_ref<const std::string&>(); }

}  // namespace ostrel::event
