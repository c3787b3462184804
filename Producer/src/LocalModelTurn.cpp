// One turn of the local model: streamed "/chat/completions" requests with the studio tools, read
// as server-sent events on a thread of their own and folded into agent events on the caller's.
#include "JsonText.hpp"
#include "Producer/LocalModel.hpp"
#include "Producer/Texts.hpp"
#include "Producer/TransferCapture.hpp"

#include "Curl.hpp"

#include <atomic>
#include <map>
#include <thread>

namespace Producer {

namespace {

using PlainJson = nlohmann::json;

// An error body or an answer that is not a stream: enough for any message, never more.
constexpr std::size_t replyLimit = 1 << 20;
// One event line may not grow past this.
constexpr std::size_t lineLimit = 8 << 20;
// Counted from 0 at the outermost schema; an object found deeper than this fails the whole
// conversion.
constexpr int schemaDepth = 32;

// What the request thread hands over: each "data:" payload as a text event, then a finished one
// (with a failure when the request failed).
struct Request {
  // Carries the events from the request thread to the loop in `converse`.
  AgentStream::Sink lines;
  // Set by the cancel handler in `converse` and read on the request thread, hence atomic and
  // shared: either side may outlive the other.
  std::shared_ptr<std::atomic<bool>> abort;
  // Bytes after the last line feed, held until a later chunk completes the line.
  std::string pending;
  std::string body;  // an error answer, or an answer that is not an event stream
  // Set by the first "data:" line; from then on other lines are dropped instead of collected in
  // `body`.
  bool streamed = false;
  bool done = false;
};

// Splits the incoming bytes into lines, whatever the chunk borders. If "data: ab" arrives first
// and "c" with a line feed next, the first call leaves everything in `pending` and the second
// yields "abc". Returning less than `length` makes libcurl end the transfer.
size_t received(char* data, size_t size, size_t count, void* user) {
  auto* request = static_cast<Request*>(user);
  const size_t length = size * count;
  if (request->abort->load() || request->lines.cancelled()) return 0;
  request->pending.append(data, length);
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = request->pending.find('\n', start);
    if (end == std::string::npos) break;
    std::string_view line(request->pending.data() + start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.starts_with("data:")) {
      line.remove_prefix(5);
      while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
      request->streamed = true;
      // The end marker is not JSON, so it is not passed on; payloads after it are ignored.
      if (line == "[DONE]") {
        request->done = true;
        continue;
      }
      if (!request->done) request->lines.yield(AgentEvent::textPart(QString::fromUtf8(line.data(), qsizetype(line.size()))));
    } else if (!request->streamed && request->body.size() < replyLimit) {
      request->body.append(line);
      request->body.push_back('\n');
    }
  }
  // Done once after the loop, because `line` points into `pending` and erasing earlier would shift
  // the text under it.
  request->pending.erase(0, start);
  if (request->pending.size() > lineLimit) return 0;
  return length;
}

// libcurl calls this also while no data arrives, so a cancel takes effect even when the server is
// silent. A non-zero result ends the transfer.
int progressed(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Request*>(user)->abort->load() ? 1 : 0;
}

// A failure answer's own message, when it has one.
QString messageOf(const std::string& body) {
  // Tries "error" as a string, then "message" inside an "error" object, then a top-level
  // "message". Anything else gives the last 300 characters of the raw text.
  const auto parsed = json::parse(std::string_view(body));
  if (parsed && parsed->is_object()) {
    const auto error = parsed->find("error");
    if (error != parsed->end()) {
      if (error->is_string()) return json::qstring(error->get<std::string>());
      if (error->is_object())
        if (const auto message = json::text(*error, "message")) return *message;
    }
    if (const auto message = json::text(*parsed, "message")) return *message;
  }
  return QString::fromUtf8(body).trimmed().right(300);
}

// Servers word an overflow differently: OpenAI's code, llama.cpp's type, and the phrases they use.
bool overflows(const std::string& body) {
  const QString text = QString::fromUtf8(body).toLower();
  return text.contains(u"context_length_exceeded") || text.contains(u"exceed_context") ||
         text.contains(u"context length") || text.contains(u"context size") || text.contains(u"context window") ||
         text.contains(u"maximum context");
}

// Runs on the request thread and owns `request` until it returns. Each way out closes `lines`;
// unless the request was aborted, a finished event goes first, and that is what `converse` takes
// the failure from.
void perform(QByteArray address, std::string payload, Request* request) {
  std::unique_ptr<Request> owned(request);
  CURL* curl = curl_easy_init();
  if (curl == nullptr) {
    request->lines.yield(AgentEvent::finished(AgentFailure::unreachable()));
    request->lines.finish();
    return;
  }
  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, "Content-Type: application/json");
  headers = curl_slist_append(headers, "Accept: text/event-stream");
  curl_easy_setopt(curl, CURLOPT_URL, address.constData());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // Connecting is the one step with a time limit. The answer has none, since a model may take long
  // to write it.
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 10000L);
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  // libcurl keeps this pointer without copying the text, so `payload` has to live until the
  // transfer is over.
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, payload.data());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(payload.size()));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, received);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, request);
  // Without this the progress callback would not be called.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progressed);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, request);
  const TransferCapture::Request seen{
      "POST", address.toStdString(), {{"Content-Type", "application/json"}, {"Accept", "text/event-stream"}}, payload};
  const CURLcode code = performCaptured(curl, seen, {received, request, nullptr, nullptr, progressed, request});
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  // Nobody waits for an aborted request any more, so the stream is closed without a failure.
  if (request->abort->load()) {
    request->lines.finish();
    return;
  }
  // The last line may come without its line feed.
  if (!request->pending.empty()) {
    const char feed = '\n';
    // Feeding one line feed through `received` flushes the remainder. It has to happen before the
    // checks below, which read `streamed` and `body`: an error body without a final line feed
    // would otherwise be missing from the message.
    received(const_cast<char*>(&feed), 1, 1, request);
  }
  std::optional<AgentFailure> failure;
  if (status >= 200 && status < 300 && (code == CURLE_OK || code == CURLE_WRITE_ERROR)) {
    // A server that answers the whole completion at once instead of streaming it.
    if (!request->streamed && !request->body.empty())
      request->lines.yield(AgentEvent::textPart(QString::fromUtf8(request->body)));
  } else if (status != 0) {
    if (overflows(request->body))
      failure = AgentFailure::other(LocalModel::tooLong());
    else
      failure = AgentFailure::other(texts::localModelStatus.toString().arg(status).arg(messageOf(request->body)));
  } else {
    // Status 0 means that no HTTP answer came at all.
    failure = AgentFailure::unreachable();
  }
  request->lines.yield(AgentEvent::finished(failure));
  request->lines.finish();
}

// One tool call put together from several chunks: the id is replaced when it comes again, while
// name and arguments are appended piece by piece.
struct Call {
  std::string id, name, arguments;
};

// Declared ahead because `value` and `object` call each other.
PlainJson value(const PlainJson& schema, int depth, bool& ok);

// Rebuilds an object schema with just its type, properties and required names; other keywords are
// dropped. `ok` is set to false on a problem and never back to true, so one bad spot deep inside
// rejects the whole schema.
PlainJson object(const PlainJson& schema, int depth, bool& ok) {
  if (depth > schemaDepth) {
    ok = false;
    return PlainJson::object();
  }
  PlainJson properties = PlainJson::object();
  const auto found = schema.find("properties");
  if (found != schema.end() && found->is_object())
    for (const auto& [key, item] : found->items()) {
      // A property whose schema is not an object counts as an empty one, which `value` turns into
      // a plain string.
      const PlainJson property = item.is_object() ? item : PlainJson::object();
      PlainJson converted = value(property, depth + 1, ok);
      // Copied here because `value` does not keep descriptions.
      const auto description = property.find("description");
      if (description != property.end() && description->is_string()) converted["description"] = *description;
      properties[key] = std::move(converted);
    }
  PlainJson result = {{"type", "object"}, {"properties", properties}};
  const auto required = schema.find("required");
  if (required != schema.end() && required->is_array() &&
      std::all_of(required->begin(), required->end(), [](const PlainJson& name) { return name.is_string(); })) {
    // Needs the finished `properties`: a required name that is not among them makes the schema
    // contradict itself, so the conversion fails.
    for (const auto& name : *required)
      if (!properties.contains(name.get<std::string>())) ok = false;
    result["required"] = *required;
  }
  return result;
}

// Reduces a property to a small set of forms. {"type": "integer", "minimum": 1} becomes {"type":
// "integer"}, and a missing type, a list of types or an unknown one becomes a string.
PlainJson value(const PlainJson& schema, int depth, bool& ok) {
  const auto choices = schema.find("enum");
  // A list of string choices wins over whatever "type" says.
  if (choices != schema.end() && choices->is_array() &&
      std::all_of(choices->begin(), choices->end(), [](const PlainJson& choice) { return choice.is_string(); }))
    return {{"type", "string"}, {"enum", *choices}};
  const auto type = schema.find("type");
  const std::string kind = type != schema.end() && type->is_string() ? type->get<std::string>() : std::string();
  if (kind == "integer" || kind == "number" || kind == "boolean") return {{"type", kind}};
  if (kind == "array") {
    const auto items = schema.find("items");
    // An array without a usable "items" schema becomes an array of strings.
    return {{"type", "array"}, {"items", value(items != schema.end() && items->is_object() ? *items : PlainJson::object(),
                                               depth + 1, ok)}};
  }
  if (kind == "object") return object(schema, depth, ok);
  return {{"type", "string"}};
}

// What one turn needs across its suspensions. The coroutine holds it by shared pointer, so it
// lives until the turn ends.
struct TurnState {
  LocalModel::Endpoint endpoint;
  // Shared with the caller and extended in place, which is how the next turn gets to know this
  // one.
  LocalModel::Messages messages;
  QList<ProducerTool> list;
  ProducerTools tools;
  AgentStream::Sink out;
  // Ends the request under way when the turn's reader goes.
  std::shared_ptr<AgentStream::Stopper> current = std::make_shared<AgentStream::Stopper>();
};

// A tool whose schema cannot be converted is left out, and the model does not hear of it.
PlainJson toolsOffered(const QList<ProducerTool>& list) {
  PlainJson offered = PlainJson::array();
  for (const auto& tool : list) {
    const auto parameters = LocalModel::parameters(tool.schemaObject());
    if (!parameters) continue;
    offered.push_back({{"type", "function"},
                       {"function",
                        {{"name", tool.name.toStdString()},
                         {"description", tool.description.toStdString()},
                         {"parameters", *parameters}}}});
  }
  return offered;
}

// Repeats request and tool calls until the model answers without asking for a tool. Each round
// sends the whole conversation, passes text on as it arrives and collects the calls; then it runs
// them in order and appends their results for the next round. There is no cap on rounds: the loop
// ends with a final answer, a failure or a cancel.
QCoro::Task<> converse(std::shared_ptr<TurnState> state) {
  auto& out = state->out;
  PlainJson& messages = *state->messages;
  const PlainJson offered = toolsOffered(state->list);
  const QByteArray address = LocalModel::chatAddress(state->endpoint.url).toEncoded();
  out.yield(AgentEvent::paragraph());
  for (int round = 0;; ++round) {
    PlainJson body = {{"model", state->endpoint.model.toStdString()}, {"messages", messages}, {"stream", true}};
    if (!offered.empty()) body["tools"] = offered;
    std::string payload;
    try {
      // The strict handler throws on text that is not valid UTF-8, which ends the turn before
      // anything is sent.
      payload = body.dump(-1, ' ', false, PlainJson::error_handler_t::strict);
    } catch (const PlainJson::exception&) {
      out.yield(AgentEvent::finished(AgentFailure::other(texts::localModelNoRequest.toString())));
      out.finish();
      co_return;
    }
    auto [lines, sink] = AgentStream::make();
    // A new flag for each request, so stopping one round's request cannot affect another's.
    auto abort = std::make_shared<std::atomic<bool>>(false);
    sink.onCancel([abort] { abort->store(true); });
    *state->current = lines.stopper();
    // Checked after `current` has been pointed at the new request: a cancel that came before then
    // reached the stopper of the previous round, and without this check the new request would
    // still start.
    if (out.cancelled()) co_return;
    // The new Request belongs to `perform` from here on; this side keeps only the flag and the
    // reading end.
    std::thread(perform, address, std::move(payload), new Request{sink, abort}).detach();

    // `content` is the round's text so far, `passed` the part already given to the reader.
    QString content, passed;
    // Keyed by the call's index, so pieces of several calls may come interleaved and the calls
    // still run in index order.
    std::map<int, Call> calls;
    std::optional<AgentFailure> failure;
    bool unreadable = false;
    while (auto line = co_await lines.next()) {
      if (line->kind == AgentEvent::Kind::finished) {
        failure = line->failure;
        break;
      }
      const auto chunk = json::parse(line->text.toUtf8());
      if (!chunk || !chunk->is_object()) {
        // A bad chunk is skipped rather than fatal. It matters after the loop only if neither text
        // nor a tool call came through.
        unreadable = true;
        continue;
      }
      // A server can report an error inside the stream after it has already answered with a
      // success status, so the overflow check is repeated here.
      if (chunk->contains("error")) {
        const std::string text = chunk->dump();
        failure = overflows(text) ? AgentFailure::other(LocalModel::tooLong()) : AgentFailure::other(messageOf(text));
        break;
      }
      const auto choices = chunk->find("choices");
      // Chunks without a choice carry nothing to show and are skipped; of several choices the
      // first is read.
      if (choices == chunk->end() || !choices->is_array() || choices->empty() || !(*choices)[0].is_object()) continue;
      const auto& choice = (*choices)[0];
      for (const char* part : {"delta", "message"}) {
        const auto found = choice.find(part);
        if (found == choice.end() || !found->is_object()) continue;
        // A delta adds to the text; a whole message is the text so far.
        if (const auto text = json::text(*found, "content"))
          content = std::string_view(part) == "delta" ? content + *text : *text;
        const auto toolCalls = found->find("tool_calls");
        if (toolCalls == found->end() || !toolCalls->is_array()) continue;
        for (const auto& call : *toolCalls) {
          if (!call.is_object()) continue;
          const auto index = call.find("index");
          // A call without an index gets the next number: after calls 0 and 1 it becomes 2.
          Call& made = calls[index != call.end() && index->is_number_integer() ? index->get<int>() : int(calls.size())];
          if (const auto id = json::text(call, "id")) made.id = id->toStdString();
          const auto function = call.find("function");
          if (function == call.end() || !function->is_object()) continue;
          if (const auto name = json::text(*function, "name")) made.name += name->toStdString();
          if (const auto arguments = json::text(*function, "arguments")) made.arguments += arguments->toStdString();
        }
      }
      // Passes on just the new part. With "Hel" passed and "Hello" as content, "lo" goes out. If a
      // whole message replaced the text with something that does not continue it, the full text
      // goes out as a new paragraph.
      if (content.startsWith(passed)) {
        if (content.size() > passed.size()) out.yield(AgentEvent::textPart(content.mid(passed.size())));
      } else {
        out.yield(AgentEvent::paragraph());
        out.yield(AgentEvent::textPart(content));
      }
      passed = content;
    }
    if (out.cancelled()) co_return;
    if (!failure && unreadable && content.isEmpty() && calls.empty())
      failure = AgentFailure::other(texts::localModelNoAnswer.toString());
    if (failure) {
      out.yield(AgentEvent::finished(std::move(failure)));
      out.finish();
      co_return;
    }
    PlainJson said = {{"role", "assistant"}, {"content", content.toStdString()}};
    // No tool was asked for, so this text is the final answer and joins the conversation.
    if (calls.empty()) {
      messages.push_back(std::move(said));
      out.yield(AgentEvent::finished());
      out.finish();
      co_return;
    }
    PlainJson asked = PlainJson::array();
    for (auto& [index, call] : calls) {
      // Tool results refer to their call by id, so a missing one is made up, such as "call_0_1"
      // for round 0 and index 1. It is stored in `calls` because the results below use it again.
      if (call.id.empty()) call.id = "call_" + std::to_string(round) + "_" + std::to_string(index);
      asked.push_back({{"id", call.id},
                       {"type", "function"},
                       {"function", {{"name", call.name}, {"arguments", call.arguments}}}});
    }
    if (content.isEmpty()) said["content"] = nullptr;
    said["tool_calls"] = std::move(asked);
    // Has to precede the tool results, which answer the calls listed in this message.
    messages.push_back(std::move(said));
    for (const auto& [index, call] : calls) {
      const QString name = QString::fromStdString(call.name);
      out.yield(AgentEvent::tool(name));
      out.yield(AgentEvent::paragraph());
      // A model may send no arguments for a tool that takes none; the tool still gets a JSON
      // object.
      const QByteArray arguments = call.arguments.empty() ? QByteArray("{}") : QByteArray::fromStdString(call.arguments);
      // Not a conditional around the co_await: g++ 12 destroys the result of such an expression twice.
      ProducerToolResult result(texts::toolsUnavailable.toString(), true);
      if (state->tools.call) result = co_await state->tools.call(name, arguments);
      if (out.cancelled()) co_return;
      // A "tool" message has no field for failure, so the model is told by text put in front of
      // the result.
      const QString answer = result.failed ? texts::localModelFailedTool.toString() + result.text : result.text;
      messages.push_back({{"role", "tool"}, {"tool_call_id", call.id}, {"content", answer.toStdString()}});
    }
  }
}

}  // namespace

// The same text serves an overflow reported by HTTP status and one reported inside the stream.
const QString& LocalModel::tooLong() {
  static const QString text = texts::localModelTooLong.toString();
  return text;
}

// "/v1/" becomes "/v1/chat/completions", and a query is dropped. `turn` has passed the text
// through `refusal` before this is reached.
QUrl LocalModel::chatAddress(const QString& text) {
  QUrl url(text.trimmed(), QUrl::StrictMode);
  QString path = url.path();
  while (path.endsWith(u'/')) path.chop(1);
  url.setPath(path + QStringLiteral("/chat/completions"));
  url.setQuery(QString());
  return url;
}

// Anything but an object counts as an empty schema and gives an object without properties. None is
// returned when the schema nests too deep or requires a property it does not define.
std::optional<nlohmann::json> LocalModel::parameters(const nlohmann::json& schema) {
  bool ok = true;
  PlainJson result = object(schema.is_object() ? schema : PlainJson::object(), 0, ok);
  if (!ok) return std::nullopt;
  return result;
}

// Returns the stream without waiting for the answer. Refusals and failures arrive on it as a
// finished event, so callers have one place to look. A message list may serve one turn at a time,
// because `converse` goes on appending to it after this returns.
AgentStream LocalModel::turn(Endpoint endpoint, Messages messages, QString instructions, QString prompt,
                             QList<ProducerTool> list, ProducerTools tools) {
  auto [stream, sink] = AgentStream::make();
  if (const auto refused = endpoint.url.trimmed().isEmpty() ? std::optional<QString>(texts::localModelNotAnAddress.toString())
                                                            : refusal(endpoint.url)) {
    sink.yield(AgentEvent::finished(AgentFailure::other(*refused)));
    sink.finish();
    return std::move(stream);
  }
  // Set up before any request thread exists; the outcome is kept for the life of the process.
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!ready) {
    sink.yield(AgentEvent::finished(AgentFailure::unreachable()));
    sink.finish();
    return std::move(stream);
  }
  // Without a list from the caller, the conversation lasts for this turn alone.
  if (!messages) messages = std::make_shared<PlainJson>(PlainJson::array());
  if (!messages->is_array() || messages->empty()) {
    *messages = PlainJson::array();
    // The instructions are used just when a conversation begins; for a list that already has
    // messages, those passed in are ignored.
    messages->push_back({{"role", "system"}, {"content", instructions.toStdString()}});
  }
  messages->push_back({{"role", "user"}, {"content", prompt.toStdString()}});
  auto state = std::make_shared<TurnState>();
  state->endpoint = std::move(endpoint);
  state->messages = std::move(messages);
  state->list = std::move(list);
  state->tools = std::move(tools);
  state->out = sink;
  // Captures the shared `current`, not the stopper inside it, because `converse` puts a new one
  // there each round.
  sink.onCancel([current = state->current] { (*current)(); });
  // The coroutine runs on after its task object is dropped, kept going by the state it holds.
  converse(state);
  return std::move(stream);
}

}  // namespace Producer
