/*
 * Talks to a chat-completions service over HTTP in two ways: models() collects a whole reply
 * before parsing it, while ask() follows a streamed reply and emits text and thinking as they
 * arrive. ask() gathers the fragments of one reply in an Asked, whose kind tells the caller how
 * the request ended. It retries only until a stream has begun, because emitted text cannot be
 * taken back. Its waits are short so that the stop flag is noticed while the service is silent.
 * The methods are const and keep what belongs to one request in local variables.
 */
#include "providers/api/Api.hpp"

#include "protocol/Target.hpp"
#include "providers/api/Http.hpp"
#include "util/Json.hpp"
#include "util/Text.hpp"

#include <charconv>

namespace ostrel::providers::api {

using nlohmann::json;

namespace {

// Reads a count at a JSON pointer, where a missing step on the way also gives 0. Negative numbers,
// fractions and strings give 0 too, so a odd usage report never fails the answer.
std::uint64_t whole(const json& value, const char* path) {
  json::json_pointer p(path);
  if (!value.contains(p)) return 0;
  const json& v = value.at(p);
  if (v.is_number_unsigned()) return v.get<std::uint64_t>();
  if (v.is_number_integer() && v.get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(v.get<std::int64_t>());
  return 0;
}

// Understands the header's form in seconds only: "5" and "+5" give 5, while a date, "1.5", "-1" or
// a number too large for 64 bits gives nothing, and the caller then uses its own delay.
std::optional<std::uint64_t> retryAfter(const std::optional<std::string>& header) {
  if (!header) return std::nullopt;
  // Read as unsigned, so that bytes above 127 fail the upper bound instead of turning negative
  // where char is signed.
  for (unsigned char c : *header)
    if (c < 32 || c > 126) {
      if (c != '\t') return std::nullopt;
    }
  std::string text = util::trim(*header);
  if (!text.empty() && text.front() == '+') text.erase(0, 1);
  if (text.empty()) return std::nullopt;
  std::uint64_t seconds = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return seconds;
}

// Finds the readable part of an error body. The first path that exists decides, even when it holds
// no string: {"error":{"message":"x"}} gives "x", but {"error":{"code":5},"message":"y"} stops at
// /error and keeps the whole body. A body that is not JSON is also kept, trimmed and clamped.
std::string detail(const std::string& body) {
  std::string out = body;
  json value;
  if (util::parse(body, value)) {
    for (const char* path : {"/error/message", "/error", "/message", "/detail"}) {
      json::json_pointer p(path);
      if (!value.contains(p)) continue;
      if (value.at(p).is_string()) out = value.at(p).get<std::string>();
      break;
    }
  }
  return util::clamp(util::trim(out), 600);
}

std::vector<std::string> headers(const std::optional<std::string>& key, bool chat) {
  std::vector<std::string> out;
  if (chat) {
    out.push_back("content-type: application/json");
    out.push_back("accept: text/event-stream");
  }
  // Without a key the header is left out altogether, for services that ask for none.
  if (key) out.push_back("authorization: Bearer " + *key);
  // libcurl adds "Expect: 100-continue" to larger posts; the services do not need it.
  out.push_back("Expect:");
  return out;
}

}  // namespace

SharedProvider Api::make(const std::string& name, const std::string& url, std::optional<std::string> key,
                         std::optional<std::uint64_t> context, std::shared_ptr<util::Clock> clock) {
  std::string base = url;
  while (!base.empty() && base.back() == '/') base.pop_back();
  // A blank key counts as none; otherwise status() would report a key and requests would carry an
  // empty bearer token.
  if (key && util::blank(*key)) key.reset();
  return std::make_shared<Api>(name, base, std::move(key), context.value_or(128000), std::move(clock));
}

Api::Api(std::string name, std::string url, std::optional<std::string> key, std::uint64_t context,
         std::shared_ptr<util::Clock> clock)
    : name_(std::move(name)), url_(std::move(url)), key_(std::move(key)), context_(context), clock_(std::move(clock)) {}

// Ready without asking the service: a refused key or an unreachable host shows up first in ask().
ProviderStatus Api::status() const { return ProviderStatus{name_, true, key_ ? "API key" : "no key", false}; }

// Gives an empty list on any failure, so a caller cannot tell a failed request from a service that
// lists nothing.
std::vector<Model> Api::models() const {
  HttpRequest request;
  request.url = url_ + "/models";
  request.headers = headers(key_, false);
  request.overall = std::chrono::seconds(10);
  auto exchange = HttpExchange::start(request);
  std::string body;
  long status = 0;
  while (true) {
    // Waits longer than the 10 seconds set as the request's overall time, so that limit should be
    // met before this one.
    auto item = exchange->next(std::chrono::seconds(15));
    if (!item) return {};
    if (item->kind == HttpItem::Kind::head)
      status = item->status;
    else if (item->kind == HttpItem::Kind::line)
      body += item->text + "\n";
    else if (item->kind == HttpItem::Kind::end)
      break;
    else if (item->kind != HttpItem::Kind::body)
      return {};
  }
  json value;
  if (status != 200 || !util::parse(body, value) || !value.is_object()) return {};
  auto data = value.find("data");
  if (data == value.end() || !data->is_array()) return {};
  std::vector<Model> out;
  for (const auto& entry : *data) {
    if (!entry.is_object()) continue;
    auto id = entry.find("id");
    if (id == entry.end() || !id->is_string()) continue;
    std::string text = id->get<std::string>();
    // Leaves out ids that do not form a valid target with this provider's name, since the person
    // could not select them.
    if (!Target::parse(name_ + "/" + text)) continue;
    auto label = entry.find("name");
    out.push_back(model(name_, text, label != entry.end() && label->is_string() ? label->get<std::string>() : text));
  }
  return out;
}

// Makes at most three attempts. An unreachable service and the statuses 408, 429 and 5xx lead to
// another one; other refusals return at once. From status 200 on, every ending returns, with
// whatever text and usage had arrived.
Asked Api::ask(const json& body, const std::atomic<bool>& stop, const event::Emit& emit, bool earlierText) const {
  Asked stopped;
  stopped.kind = Asked::Kind::stopped;
  if (stop.load()) return stopped;
  std::string payload = util::compact(body);

  for (int attempt = 0; attempt < 3; ++attempt) {
    HttpRequest request;
    request.method = "POST";
    request.url = url_ + "/chat/completions";
    request.headers = headers(key_, true);
    request.body = payload;
    auto exchange = HttpExchange::start(request);

    // The head, or why there is none.
    std::optional<HttpItem> head;
    std::string message;
    std::optional<std::uint64_t> wait;
    bool rate = false;
    while (!head) {
      // No item within 50 ms means that nothing has come yet, not that the exchange is over, so
      // the loop goes on unless stop is set.
      auto item = exchange->next(std::chrono::milliseconds(50));
      if (!item) {
        if (stop.load()) return stopped;
        continue;
      }
      if (item->kind == HttpItem::Kind::head)
        head = item;
      else {
        // Leaves head empty, which sends this case to the same waiting and retrying as a retryable
        // status.
        message = name_ + " could not be reached: " + item->text;
        break;
      }
    }
    if (head && head->status != 200) {
      std::string text;
      while (true) {
        auto item = exchange->next(std::chrono::milliseconds(50));
        if (!item) {
          if (stop.load()) return stopped;
          continue;
        }
        if (item->kind == HttpItem::Kind::body) text = item->text;
        if (item->kind == HttpItem::Kind::end || item->kind == HttpItem::Kind::broken) break;
      }
      long status = head->status;
      std::string why = detail(text);
      // A refused key will be refused again, so this is not retried.
      if (status == 401 || status == 403) {
        Asked out;
        out.kind = Asked::Kind::failed;
        out.error = name_ + " refused the key it was given (" + std::to_string(status) + "): " + why;
        return out;
      }
      if (status == 402) {
        Asked out;
        out.kind = Asked::Kind::limit;
        out.limit = record::Limit{std::nullopt, name_ + " is out of credit: " + why};
        return out;
      }
      message = name_ + " answered " + std::to_string(status) + ": " + why;
      if (!(status == 408 || status == 429 || (status >= 500 && status <= 599))) {
        Asked out;
        out.kind = Asked::Kind::failed;
        out.error = message;
        return out;
      }
      // Remembered for the last attempt, where a 429 becomes a limit and other causes a failure.
      rate = status == 429;
      wait = retryAfter(head->retryAfter);
      // Clearing the head leads into the retry branch below; left set, the refusal would be read
      // as a stream.
      head.reset();
    }
    if (!head) {
      if (attempt < 2) {
        // Without a usable header the waits are 1 second after the first attempt (2*0+1) and 3
        // after the second (2*1+1). A header asking for 120 seconds is cut to 30.
        std::uint64_t seconds = std::min<std::uint64_t>(wait.value_or(2 * static_cast<std::uint64_t>(attempt) + 1), 30);
        auto deadline = clock_->now() + std::chrono::seconds(seconds);
        while (clock_->now() < deadline) {
          if (stop.load()) return stopped;
          // Sleeps in short pieces so that a stop does not have to wait out the whole delay.
          clock_->sleep(std::chrono::milliseconds(50));
        }
        if (stop.load()) return stopped;
        continue;
      }
      Asked out;
      if (rate) {
        out.kind = Asked::Kind::limit;
        out.limit = record::Limit{std::nullopt, message};
      } else {
        out.kind = Asked::Kind::failed;
        out.error = message;
      }
      return out;
    }

    // Status 200: the stream.
    Asked got;
    // Set by "[DONE]" or a finish_reason. If the connection ends without either, the answer was
    // cut and must not pass as complete.
    bool ended = false;
    // Closes the request early but keeps the text and usage gathered so far, which the caller can
    // still show and count.
    auto partial = [&](Asked::Kind kind, std::string error = {}) {
      got.kind = kind;
      got.error = std::move(error);
      return got;
    };
    while (true) {
      auto item = exchange->next(std::chrono::milliseconds(50));
      if (!item) {
        if (stop.load()) {
          exchange->abandon();
          return partial(Asked::Kind::stopped);
        }
        continue;
      }
      if (item->kind == HttpItem::Kind::broken)
        return partial(Asked::Kind::failed, name_ + "'s answer broke off: " + item->text);
      if (item->kind == HttpItem::Kind::end) {
        if (!ended) return partial(Asked::Kind::failed, name_ + "'s answer broke off before its end");
        break;
      }
      if (item->kind != HttpItem::Kind::line) continue;
      const std::string& line = item->text;
      // In an event stream the content is in the data lines; blank lines, comments and event names
      // are passed over.
      if (!line.starts_with("data:")) continue;
      std::string data = util::trim(std::string_view(line).substr(5));
      if (data == "[DONE]") {
        ended = true;
        // Reads on to the end item, which is where a complete answer leaves the loop.
        continue;
      }
      json chunk;
      if (!util::parse(data, chunk)) continue;
      if (!chunk.is_object() || chunk.empty()) continue;
      // A service can report a failure inside a stream that began with status 200, too late for
      // the status checks above.
      if (auto error = chunk.find("error"); error != chunk.end()) {
        std::string text = error->is_object() && error->contains("message") && (*error)["message"].is_string()
                               ? (*error)["message"].get<std::string>()
                               : util::clamp(util::compact(*error), 600);
        exchange->abandon();
        return partial(Asked::Kind::failed, name_ + " stopped answering: " + text);
      }
      // Read before the choices, because the usage chunk may come with an empty choices list and
      // would be skipped below. A later report replaces an earlier one instead of adding to it.
      if (auto usage = chunk.find("usage"); usage != chunk.end() && usage->is_object())
        got.usage = record::Usage{whole(*usage, "/prompt_tokens"), whole(*usage, "/completion_tokens"),
                                  whole(*usage, "/prompt_tokens_details/cached_tokens")};
      json::json_pointer first("/choices/0");
      if (!chunk.contains(first)) continue;
      const json& choice = chunk.at(first);
      if (!choice.is_object() || choice.empty()) continue;
      if (auto finish = choice.find("finish_reason"); finish != choice.end() && !finish->is_null()) ended = true;
      auto deltaIt = choice.find("delta");
      if (deltaIt == choice.end()) continue;
      const json& delta = *deltaIt;
      if (!delta.is_object()) continue;
      // Services use one of two names for thinking text; with both present just the first is
      // taken, so it is not emitted twice.
      const json* reasoning = nullptr;
      if (auto r = delta.find("reasoning"); r != delta.end())
        reasoning = &*r;
      else if (auto rc = delta.find("reasoning_content"); rc != delta.end())
        reasoning = &*rc;
      if (reasoning && reasoning->is_string() && !reasoning->get_ref<const std::string&>().empty())
        emit(event::Event::thinking(reasoning->get<std::string>()));
      if (auto content = delta.find("content");
          content != delta.end() && content->is_string() && !content->get_ref<const std::string&>().empty()) {
        std::string fragment = content->get<std::string>();
        // Parts this text from that of an earlier request in the same turn. It goes before the
        // first fragment only and becomes part of got.text as well.
        if (got.text.empty() && earlierText) fragment = "\n\n" + fragment;
        got.text += fragment;
        emit(event::Event::text(fragment));
      }
      if (auto calls = delta.find("tool_calls"); calls != delta.end() && calls->is_array()) {
        for (const auto& element : *calls) {
          // An element without a usable index belongs to the last call begun, or starts the first
          // one.
          std::size_t position = got.calls.empty() ? 0 : got.calls.size() - 1;
          if (element.is_object()) {
            auto index = element.find("index");
            if (index != element.end()) {
              if (index->is_number_unsigned())
                position = index->get<std::uint64_t>();
              else if (index->is_number_integer() && index->get<std::int64_t>() >= 0)
                position = static_cast<std::size_t>(index->get<std::int64_t>());
            }
          }
          // A far-off index from a broken service must not grow the list without bound.
          if (position > got.calls.size() + 1024) continue;
          while (got.calls.size() <= position) got.calls.push_back({});
          // Taken after the list has grown, because push_back may move the calls and leave an
          // earlier reference dangling.
          Call& call = got.calls[position];
          if (!element.is_object()) continue;
          if (auto id = element.find("id");
              id != element.end() && id->is_string() && !id->get_ref<const std::string&>().empty())
            call.id = id->get<std::string>();
          json::json_pointer namePath("/function/name"), argsPath("/function/arguments");
          if (element.contains(namePath) && element.at(namePath).is_string())
            call.name += element.at(namePath).get<std::string>();
          if (element.contains(argsPath)) {
            // Arguments usually come as pieces of one JSON text, such as {"pa and th":"a"}, which
            // parse only once joined. An object is already whole, so it replaces what was there.
            const json& args = element.at(argsPath);
            if (args.is_object())
              call.arguments = util::compact(args);
            else if (args.is_string())
              call.arguments += args.get<std::string>();
          }
        }
      }
    }
    // Indexes 0 and 2 without 1 leave an empty filler in the list; calls without a name cannot be
    // run and are dropped.
    std::vector<Call> kept;
    for (auto& call : got.calls)
      if (!call.name.empty()) kept.push_back(std::move(call));
    // Each tool result refers to its call by id, so a missing one is made from the position after
    // dropping: call_0, call_1.
    for (std::size_t i = 0; i < kept.size(); ++i)
      if (kept[i].id.empty()) kept[i].id = "call_" + std::to_string(i);
    got.calls = std::move(kept);
    got.kind = Asked::Kind::answer;
    return got;
  }
  // Not reached in practice: every path through the third attempt returns.
  return stopped;
}

// Counts the JSON itself too, keys and quotes included, and divides once at the end: messages of
// 401 and 399 bytes give 200.
std::uint64_t size(const std::vector<json>& messages) {
  std::uint64_t bytes = 0;
  for (const auto& message : messages) bytes += util::compact(message).size();
  return bytes / 4;
}

}  // namespace ostrel::providers::api
