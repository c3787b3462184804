/*
 * Carries a session's events, approvals and tool calls to the application as JSON-RPC messages. An
 * event has no id and expects no reply; approve and tool go through ask, which blocks the calling
 * thread until the reply arrives or the waiting table closes. A missing or malformed reply becomes
 * a refusal or a failed tool output.
 */
#include "serve/Wire.hpp"

#include "serve/Texts.hpp"

namespace ostrel::serve {

using nlohmann::json;

void IdSlot::set(const std::string& id) {
  std::lock_guard hold(lock_);
  // Later calls are ignored, so an id once set does not change; the separate flag makes even an
  // empty text count as set.
  if (set_) return;
  id_ = id;
  set_ = true;
}

std::string IdSlot::get() const {
  std::lock_guard hold(lock_);
  return id_;
}

void Wire::event(event::Event event) {
  output_->write(json{{"jsonrpc", "2.0"},
                      {"method", "event"},
                      {"params", json{{"session", session_->get()}, {"event", event.json()}}}});
}

std::optional<json> Wire::ask(const std::string& method, json params) {
  // The channel is registered before the question is written, so even a very quick reply finds it.
  auto question = waiting_->ask();
  if (!question) return std::nullopt;
  output_->write(json{{"jsonrpc", "2.0"}, {"id", question->first}, {"method", method}, {"params", std::move(params)}});
  return question->second->receive();
}

bool Wire::approve(const event::Approval& approval) {
  json ask{{"id", approval.id}, {"tool", approval.tool}, {"input", approval.input}, {"why", approval.why}};
  // The this-> is needed because the local json named ask hides the method.
  auto result = this->ask("approve", json{{"session", session_->get()}, {"ask", std::move(ask)}});
  if (!result || !result->is_object()) return false;
  auto it = result->find("allow");
  // Only a JSON true allows: {"allow": "true"}, {"allow": 1} and a missing key count as a refusal.
  return it != result->end() && it->is_boolean() && it->get<bool>();
}

// Accepts two shapes, so {"text": "done", "failed": true} and ["done", true] give the same output.
// A flag left out keeps its default, while one of another kind, null included, rejects the whole
// answer.
std::optional<event::ToolOutput> Wire::readOutput(const json& result) {
  event::ToolOutput output;
  if (result.is_object()) {
    auto text = result.find("text");
    if (text == result.end() || !text->is_string()) return std::nullopt;
    output.text = text->get<std::string>();
    for (auto [key, target] : {std::pair{"failed", &output.failed}, std::pair{"denied", &output.denied}}) {
      auto it = result.find(key);
      if (it == result.end()) continue;
      if (!it->is_boolean()) return std::nullopt;
      *target = it->get<bool>();
    }
    return output;
  }
  if (result.is_array()) {
    if (result.empty() || result.size() > 3 || !result[0].is_string()) return std::nullopt;
    output.text = result[0].get<std::string>();
    if (result.size() > 1) {
      if (!result[1].is_boolean()) return std::nullopt;
      output.failed = result[1].get<bool>();
    }
    if (result.size() > 2) {
      if (!result[2].is_boolean()) return std::nullopt;
      output.denied = result[2].get<bool>();
    }
    return output;
  }
  return std::nullopt;
}

event::ToolOutput Wire::tool(const std::string& name, const json& input) {
  auto result = ask("tool", json{{"session", session_->get()}, {"name", name}, {"input", input}});
  if (!result) return event::ToolOutput::failure(texts::appDidNotAnswer + name + ".");
  auto output = readOutput(*result);
  if (!output) return event::ToolOutput::failure(name + texts::answeredUnreadable);
  return *output;
}

}  // namespace ostrel::serve
