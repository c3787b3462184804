// One turn on a chat-completions service: the conversation rebuilt from the record, requests and
// tool calls one after another until the model answers without calls.
#include "providers/Common.hpp"
#include "providers/api/Api.hpp"
#include "providers/api/Texts.hpp"
#include "record/Handover.hpp"
#include "record/Texts.hpp"
#include "record/Turn.hpp"
#include "tools/mod/Toolbox.hpp"
#include "tools/shell/HeadAndTail.hpp"
#include "util/Json.hpp"
#include "util/Text.hpp"

namespace ostrel::providers::api {

using nlohmann::json;

namespace {

json message(const char* role, const std::string& content) { return json{{"role", role}, {"content", content}}; }

// What the model is told of an earlier turn's answer.
std::string answerText(const record::Turn& turn) {
  std::string out;
  if (auto summary = record::used(turn.tools)) out += "[In that turn I used: " + *summary + "]\n";
  out += util::trim(turn.text);
  // The order matters: turn() also sets failed when a limit or a stop ended it, so the more exact
  // reason has to be tested first.
  const char* note = turn.limit     ? record::texts::endedAtLimit
                     : turn.stopped ? record::texts::endedStopped
                     : turn.failed  ? record::texts::endedFailed
                                    : nullptr;
  if (note) out += std::string("\n") + note;
  if (util::blank(out)) out += texts::noAnswer;
  return out;
}

// Arguments as an object, or the refusal text.
std::expected<json, std::string> arguments(const std::string& text) {
  // Tools without parameters are often called with no arguments at all, which counts as an empty
  // object.
  if (util::blank(text)) return json::object();
  json value;
  util::ParseProblem problem;
  if (!util::parse(text, value, &problem))
    return std::unexpected(std::string(texts::argsNotJson) + problem.text + texts::argsNotJsonEnd);
  if (value.is_object()) return value;
  // Some models encode the object twice, as a JSON string holding JSON. One such layer is undone,
  // and the inner value must be an object.
  if (value.is_string()) {
    json inner;
    if (util::parse(value.get<std::string>(), inner) && inner.is_object()) return inner;
    return std::unexpected(std::string(texts::argsString));
  }
  return std::unexpected(std::string(texts::argsNotObject));
}

// Shortens old tool results when the conversation fills 80 % of the window; false when it still
// does not fit.
bool trim(std::vector<json>& messages, std::uint64_t context, const event::Emit& emit) {
  // Compared in whole numbers: for a window of 128000, shortening starts at an estimate of 102400.
  // With fewer than seven messages there is nothing older than the six that are kept whole.
  if (size(messages) * 10 < context * 8 || messages.size() < 7) return true;
  bool shortened = false;
  // Spares the last six messages: of 10, indexes 0 to 3 are looked at. Adding 6 on the left avoids
  // a subtraction that could wrap below zero.
  for (std::size_t i = 0; i + 6 < messages.size(); ++i) {
    auto& m = messages[i];
    if (m.value("role", "") != "tool") continue;
    const auto& content = m["content"];
    if (!content.is_string() || content.get_ref<const std::string&>().size() <= 600) continue;
    std::string text = content.get<std::string>();
    std::string cut = text;
    if (util::characters(text) > 300) {
      cut = util::clamp(text, 300);
      cut.resize(cut.size() - 3);  // the clamp's "…" is not wanted here
    }
    m["content"] = cut + "\n" + texts::droppedRest;
    shortened = true;
  }
  if (!shortened) return true;
  emit(event::Event::notice(texts::droppedNotice));
  // Measured against the full window, not the 80 % that started the shortening.
  return size(messages) <= context;
}

}  // namespace

// Repeats request, tool calls and results until an answer has no calls, or a failure, limit, stop
// or the step cap ends it. Once a model is known to be given, these endings come back as a
// TurnOutput, not as an Error.
std::expected<TurnOutput, Error> Api::turn(const TurnInput& input) const {
  if (!input.model) return std::unexpected(Error::message(name_ + " needs a model: write it as " + name_ + "/model"));
  auto& toolbox = *input.toolbox;
  const auto& stop = *toolbox.stop();

  std::vector<json> messages;
  messages.push_back(
      message("system", std::string(texts::systemStart) + "\n\n" +
                            workingNotes(toolbox.policy().folder, input.helper, false, input.instructions)));
  const std::vector<record::Turn> none;
  const auto& turns = input.turns ? *input.turns : none;
  bool lastIsAnswer = false;
  for (std::size_t i = 0; i < turns.size(); ++i) {
    const auto& turn = turns[i];
    // A continued turn adds no question, and its answer joins the one before: a turn answered "a"
    // and its continuation "b" become one user message and one assistant message "a\n\nb". The
    // first turn always gets its question, as nothing precedes it.
    if (i == 0 || !turn.continues) {
      messages.push_back(message("user", turn.asked));
      lastIsAnswer = false;
    }
    std::string answer = answerText(turn);
    if (lastIsAnswer)
      messages.back()["content"] = messages.back()["content"].get<std::string>() + "\n\n" + answer;
    else
      messages.push_back(message("assistant", answer));
    lastIsAnswer = true;
  }
  // Asking to carry on makes sense only with an earlier turn to carry on from; otherwise the text
  // itself is sent.
  messages.push_back(
      message("user", input.continues && !turns.empty() ? std::string(texts::carryOnPerson) : input.text));

  json tools = json::array();
  for (const auto& spec : toolbox.specs())
    tools.push_back(
        json{{"type", "function"},
             {"function", json{{"name", spec.name}, {"description", spec.description}, {"parameters", spec.schema}}}});

  TurnOutput out;
  out.model = input.model;
  // The latest text that was not empty, a fallback for endings that bring none; earlier tells
  // ask() to put a blank line before further text.
  std::string soFar;
  bool earlier = false;
  record::Usage totals;
  // Tells a service that reported zeros from one that reported nothing, for which usage stays
  // absent.
  bool counted = false;
  int steps = 0;
  auto finish = [&]() {
    if (counted) out.usage = totals;
    return out;
  };
  // Silence after a tool result counts as a failure, because the model left the work without a
  // closing word.
  auto emptyAnswer = [&]() {
    out.text = soFar.empty() ? std::string(texts::noModelAnswer) : soFar;
    out.failed = messages.back().value("role", "") == "tool";
  };

  while (true) {
    // Shortens the list itself, so results cut here stay cut for the remaining requests of this
    // turn.
    if (!trim(messages, context_, input.emit)) {
      out.text = texts::noLongerFits;
      out.failed = true;
      return finish();
    }
    json body{{"model", *input.model},
              {"messages", messages},
              {"tools", tools},
              {"stream", true},
              {"stream_options", json{{"include_usage", true}}}};
    Asked asked = ask(body, stop, input.emit, earlier);
    // Added before the outcome is looked at, so that requests which failed or were stopped midway
    // count as well.
    if (asked.usage) {
      totals.input += asked.usage->input;
      totals.output += asked.usage->output;
      totals.cached += asked.usage->cached;
      counted = true;
    }
    switch (asked.kind) {
      case Asked::Kind::answer:
        break;
      case Asked::Kind::failed: {
        // Prefers what this request had already said, then earlier text, and puts the error after
        // it.
        std::string partial = !asked.text.empty() ? asked.text : soFar;
        out.text = partial.empty() ? asked.error : partial + "\n\n" + asked.error;
        out.failed = true;
        return finish();
      }
      case Asked::Kind::limit:
        out.text = soFar.empty() ? asked.limit->message : soFar;
        out.failed = true;
        out.limit = asked.limit;
        return finish();
      case Asked::Kind::stopped:
        out.text = !asked.text.empty() ? asked.text : soFar;
        out.failed = true;
        out.stopped = true;
        return finish();
    }
    if (!asked.text.empty()) {
      soFar = asked.text;
      earlier = true;
    }
    if (asked.calls.empty()) {
      if (!asked.text.empty())
        out.text = asked.text;
      else
        emptyAnswer();
      return finish();
    }
    json calls = json::array();
    for (const auto& call : asked.calls)
      calls.push_back(
          json{{"id", call.id},
               {"type", "function"},
               {"function", json{{"name", call.name},
                                 {"arguments", util::blank(call.arguments) ? std::string("{}") : call.arguments}}}});
    // The assistant message with its calls has to come before the tool messages that answer them.
    // Its content is null when the model sent calls alone.
    messages.push_back(json{{"role", "assistant"},
                            {"content", asked.text.empty() ? json(nullptr) : json(asked.text)},
                            {"tool_calls", std::move(calls)}});
    ++steps;
    for (const auto& call : asked.calls) {
      std::string result;
      auto args = arguments(call.arguments);
      if (args) {
        result = toolbox.call(call.name, *args).text;
      } else {
        std::string shown = util::clamp(util::trim(call.arguments), 240);
        // The tool is not run with arguments that cannot be read, but begin and end still report
        // the attempt as a failed use. The refusal becomes the tool's result, so the model can
        // correct its call.
        std::string id = toolbox.begin(call.name, json(shown));
        toolbox.end(id, record::ToolUse{call.name, shown, true, false, std::nullopt},
                    event::ToolOutput::failure(args.error()));
        result = args.error();
      }
      // Every call gets a message with its id, refused ones too, because the service expects an
      // answer to each. Long results keep their head and tail.
      messages.push_back(
          json{{"role", "tool"}, {"tool_call_id", call.id}, {"content", util::head_and_tail(result, 60000)}});
    }
    if (stop.load()) {
      out.text = soFar;
      out.failed = true;
      out.stopped = true;
      return finish();
    }
    // Counts rounds, not single calls: one answer with five calls is one step. This bounds a model
    // that never stops calling tools.
    if (steps >= 200) {
      emptyAnswer();
      out.failed = true;
      return finish();
    }
  }
}

}  // namespace ostrel::providers::api
