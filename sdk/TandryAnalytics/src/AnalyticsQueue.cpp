/*
 * Holds the waiting analytics events, screens, performance samples and in-flight batches, and
 * turns them into the text of a saved file and back. The queue's own methods apply consent and
 * size limits. encodeQueue writes the whole file in one go, while QueueText keeps the encoded
 * events between saves and changes only what a QueueChanges lists, adding the rest as a tail when
 * text is asked for. decodeQueue first tries a one-pass reader made for this shape, then the
 * shared JSON coders. Members are written in name order, so both writers must keep the same
 * layout.
 */
#include "TandryAnalytics/AnalyticsQueue.hpp"

#include "Tandry/Coding/RecordCoding.hpp"
#include "Tandry/Text/JSONValueText.hpp"
#include "Tandry/Text/TandryJSON.hpp"
#include "Tandry/Text/UTF8.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace TandryAnalytics {

using namespace Tandry;

// Counts the events inside each batch in flight, not the batches, and leaves the log out. A queue
// with 2 events, 1 screen and one batch of 3 events counts 6.
std::size_t AnalyticsQueue::count() const {
  std::size_t total = events.size() + screens.size() + samples.size();
  for (const auto& batch : sending) total += batch.events.size();
  return total;
}

AnalyticsAPI::PerfItem AnalyticsQueue::anonymised(AnalyticsAPI::PerfItem item) {
  item.distinctId.reset();
  item.requestId.reset();
  return item;
}

// Performance samples may outlive a refusal of analytics, but only without their distinct and
// request ids. When both are refused they are cleared as well; log and identify are not touched
// here.
void AnalyticsQueue::keep(bool analytics, bool performance) {
  if (!analytics) {
    events.clear();
    screens.clear();
    sending.clear();
    for (auto& sample : samples) sample = anonymised(std::move(sample));
  }
  if (!performance) samples.clear();
}

// Applies the same consent rules as keep, but to a copy, so the queue in memory stays whole. The
// log and the identify flag are not carried into the copy.
AnalyticsQueue AnalyticsQueue::saved(bool analytics, bool performance) const {
  AnalyticsQueue copy;
  if (analytics) {
    copy.events = events;
    copy.screens = screens;
    copy.sending = sending;
  }
  if (performance) {
    copy.samples = samples;
    if (!analytics)
      for (auto& sample : copy.samples) sample = anonymised(std::move(sample));
  }
  return copy;
}

// Replaces the lists that consent allows rather than merging them, so whatever this queue already
// held in those lists is lost. A list that is not allowed keeps its present content, and the
// restored log and identify flag are ignored.
void AnalyticsQueue::adopt(AnalyticsQueue restored, bool analytics, bool performance) {
  if (analytics) {
    events = std::move(restored.events);
    screens = std::move(restored.screens);
    sending = std::move(restored.sending);
  }
  if (performance) {
    samples = std::move(restored.samples);
    if (!analytics)
      for (auto& sample : samples) sample = anonymised(std::move(sample));
  }
}

void AnalyticsQueue::forgetPersonal() {
  events.clear();
  screens.clear();
  sending.clear();
  identify = false;
  for (auto& sample : samples) sample = anonymised(std::move(sample));
}

void AnalyticsQueue::appendLog(Record record, std::size_t limit) {
  log.push_back(std::move(record));
  // The oldest records go first: with a limit of 3 and 5 records, the first 2 are erased. A limit
  // of 0 leaves the log empty.
  if (log.size() > limit) log.erase(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(log.size() - limit));
}

// Drops the oldest entries until the count fits, taking from events first, then samples, then
// screens, and from batches in flight last. Returns how many entries were dropped, so that a batch
// counts as its number of events.
std::size_t AnalyticsQueue::cap(std::size_t limit) {
  std::size_t dropped = 0;
  auto trim = [&](auto& list) {
    // The inner min keeps the unsigned subtraction from wrapping when the count is already within
    // the limit. With a limit of 10, a count of 14 and 3 events, over is 3; the next list then
    // sees a count of 11 and gives up 1.
    const std::size_t over = std::min(count() - std::min(count(), limit), list.size());
    list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(over));
    dropped += over;
  };
  trim(events);
  trim(samples);
  trim(screens);
  // A batch leaves whole, so the count can end below the limit: two batches of 3 with a limit of 4
  // lose the first one, leaving 3.
  while (count() > limit && !sending.empty()) {
    dropped += sending.front().events.size();
    sending.erase(sending.begin());
  }
  return dropped;
}

namespace {

// --- The events' text, written straight into one buffer: the same bytes TandryJSON::encode gives
// for their documents (members in the order of their names, no spaces, slashes unescaped, whole
// numbers without a fraction, other numbers as nlohmann-json writes them), without building one.

void appendString(std::string& out, std::string_view text) {
  // Most text needs no escaping and can be copied in one piece. Bytes from 0x80 up leave this path
  // only because they must first be checked as UTF-8.
  const bool plain = std::none_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == '"' || byte == '\\' || byte >= 0x80;
  });
  if (plain) {
    out.push_back('"');
    out.append(text);
    out.push_back('"');
    return;
  }
  // Bytes that are not UTF-8 are replaced as the shared coder replaces them.
  if (!isUTF8(text)) {
    out += nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return;
  }
  out.push_back('"');
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
          out += escaped;
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

template <class Whole>
void appendWhole(std::string& out, Whole value) {
  // The longest 64-bit values take 20 characters, either 20 digits unsigned or a minus sign and 19
  // digits, so to_chars cannot run out of room and its error is not checked.
  char digits[24];
  auto written = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, written.ptr);
}

// A finite number: whole ones in the 64-bit range as integers, the rest as nlohmann-json writes
// doubles. A record's coder keeps -0 a double and takes -2^63 as whole; a JSON value's takes -0 as
// whole and writes -2^63 as a double. False when not finite.
enum class Coder { record, value };
bool appendNumber(std::string& out, double value, Coder coder) {
  if (!std::isfinite(value)) return false;
  // The range has to be tested before the cast below, since converting a double outside the 64-bit
  // range is undefined. 2^63 itself is excluded because the largest int64 is one less. So 3.0 is
  // written as 3 and 2.5 as 2.5, while -0.0 becomes -0.0 for a record and 0 for a value.
  const bool whole = std::trunc(value) == value &&
                     (coder == Coder::record ? value >= -0x1p63 && value < 0x1p63 && !(value == 0 && std::signbit(value))
                                             : std::fabs(value) < 0x1p63);
  if (whole) {
    appendWhole(out, static_cast<std::int64_t>(value));
    return true;
  }
  char text[64];
  out.append(text, nlohmann::detail::to_chars(text, text + sizeof text, value));
  return true;
}

// Calls itself for arrays and objects and stops at the first number that is not finite. The buffer
// then ends in the middle of a value, so the caller has to cut it back or throw it away.
bool appendValue(std::string& out, const JSONValue& value) {
  switch (value.kind()) {
    case JSONValue::Kind::null: out += "null"; return true;
    case JSONValue::Kind::boolean: out += *value.boolValue() ? "true" : "false"; return true;
    case JSONValue::Kind::number:
      if (!std::isfinite(*value.numberValue())) return false;
      // Asked for before the double, because a double cannot hold each whole number above 2^53 and
      // the last digits would change.
      if (const auto* exact = value.unsignedValue()) {
        appendWhole(out, *exact);
        return true;
      }
      return appendNumber(out, *value.numberValue(), Coder::value);
    case JSONValue::Kind::string: appendString(out, *value.stringValue()); return true;
    case JSONValue::Kind::array: {
      out.push_back('[');
      bool first = true;
      for (const auto& item : *value.arrayValue()) {
        if (!first) out.push_back(',');
        first = false;
        if (!appendValue(out, item)) return false;
      }
      out.push_back(']');
      return true;
    }
    case JSONValue::Kind::object: {
      out.push_back('{');
      bool first = true;
      for (const auto& [name, item] : *value.objectValue()) {
        if (!first) out.push_back(',');
        first = false;
        appendString(out, name);
        out.push_back(':');
        if (!appendValue(out, item)) return false;
      }
      out.push_back('}');
      return true;
    }
  }
  return false;
}

// One event's text appended; false (with `out` partly written) when a number is not finite.
bool appendEvent(std::string& out, const AnalyticsAPI::CaptureRequest& event) {
  out.push_back('{');
  bool first = true;
  // The keys are literals that need no escaping, so they are copied as they stand. The shared
  // first flag puts a comma before each member but the first, whichever optional members are
  // absent.
  auto name = [&](std::string_view key) {
    if (!first) out.push_back(',');
    first = false;
    out.push_back('"');
    out.append(key);
    out += "\":";
  };
  auto text = [&](std::string_view key, const std::optional<std::string>& value) {
    if (!value) return;
    name(key);
    appendString(out, *value);
  };
  // An absent number counts as success and writes nothing; false is kept for one that is not
  // finite.
  auto number = [&](std::string_view key, const std::optional<double>& value) {
    if (!value) return true;
    name(key);
    return appendNumber(out, *value, Coder::record);
  };
  // These calls must stay in the order of the member names, as nothing sorts them later: sent_at
  // comes before session_id because n sorts before s.
  text("app_version", event.appVersion);
  text("distinct_id", event.distinctId);
  name("event");
  appendString(out, event.event);
  if (event.properties) {
    name("properties");
    out.push_back('{');
    bool firstProperty = true;
    for (const auto& [key, value] : *event.properties) {
      if (!firstProperty) out.push_back(',');
      firstProperty = false;
      appendString(out, key);
      out.push_back(':');
      if (!appendValue(out, value)) return false;
    }
    out.push_back('}');
  }
  if (!number("sent_at", event.sentAt)) return false;
  text("session_id", event.sessionId);
  if (!number("timestamp", event.timestamp)) return false;
  text("user_id", event.userId);
  out.push_back('}');
  return true;
}

// The events as one array; false when a number is not finite.
bool appendEvents(std::string& out, const std::vector<AnalyticsAPI::CaptureRequest>& events) {
  out.push_back('[');
  for (std::size_t at = 0; at < events.size(); ++at) {
    if (at > 0) out.push_back(',');
    if (!appendEvent(out, events[at])) return false;
  }
  out.push_back(']');
  return true;
}

// A batch in flight: its events and its key.
bool appendBatch(std::string& out, const AnalyticsQueue::Sending& batch) {
  out += "{\"events\":";
  if (!appendEvents(out, batch.events)) return false;
  out += ",\"key\":";
  appendString(out, batch.key);
  out.push_back('}');
  return true;
}

// The members between the events and the batches in flight (their names sort between those
// two), each after a comma: ',"identify":false,"log":[],"samples":[...],"screens":[...]'.
std::optional<std::string> othersText(const AnalyticsQueue& queue) {
  // The json object sorts its members by name, so the order of the assignments here does not show
  // in the text.
  nlohmann::json json = nlohmann::json::object();
  json["screens"] = Coding::encode(queue.screens);
  json["samples"] = Coding::encode(queue.samples);
  json["log"] = Coding::encode(queue.log);
  json["identify"] = queue.identify;
  auto text = TandryJSON::encode(json);
  if (!text) return std::nullopt;
  // The opening brace becomes the comma that joins this text to the events array, and the closing
  // brace goes because more members may follow. Four members are set each time, so the object is
  // never empty and the comma always has something after it.
  text->front() = ',';
  text->pop_back();
  return std::move(*text);
}

// Start of the file up to and including the bracket that opens the events array. QueueText::take
// relies on its fixed length of 11 bytes to write it again in front of the events that remain.
constexpr std::string_view head = "{\"events\":[";

}  // namespace

// Gives one event without a comma or brackets around it, which is the form QueueText::add puts
// into its array.
std::optional<std::string> eventText(const AnalyticsAPI::CaptureRequest& event) {
  std::string text;
  if (!appendEvent(text, event)) return std::nullopt;
  return text;
}

// The members are written in the order of their names: "events" first, "sending" last and only
// when a batch is in flight.
std::string encodeQueue(const AnalyticsQueue& queue) {
  // The bracket at the end of head is left off because appendEvents writes its own. An empty
  // string is the sign of failure throughout, as a finished text holds at least the braces.
  std::string text(head.substr(0, head.size() - 1));
  text.reserve(queue.events.size() * 256);
  if (!appendEvents(text, queue.events)) return std::string();
  auto others = othersText(queue);
  if (!others) return std::string();
  text += *others;
  if (!queue.sending.empty()) {
    text += ",\"sending\":[";
    for (std::size_t at = 0; at < queue.sending.size(); ++at) {
      if (at > 0) text.push_back(',');
      if (!appendBatch(text, queue.sending[at])) return std::string();
    }
    text.push_back(']');
  }
  text.push_back('}');
  return text;
}

void QueueChanges::clear() {
  events.clear();
  others = sending = whole = false;
}

QueueText::QueueText() { rebuild(AnalyticsQueue()); }

// Removes the tail that text() may have left after the events. Everything that edits the events
// calls this first, or new events would land behind the closing brace.
void QueueText::cut() { buffer_.resize(end_); }

// Encodes everything again from a queue and resets all kept state. Between calls, buffer_ holds
// head at begin_, then the events with commas between them up to end_, and sizes_ has the length
// of each event in order.
void QueueText::rebuild(const AnalyticsQueue& saved) {
  buffer_.assign(head);
  begin_ = 0;
  sizes_.clear();
  eventsFailed_ = false;
  for (const auto& event : saved.events) {
    // Where the event begins once its comma is written, so a failed event can be cut back to
    // nothing while its comma stays. It keeps a size of 0, so take still steps over the right
    // number of events, and eventsFailed_ stops text() from giving out the result.
    const std::size_t start = buffer_.size() + (sizes_.empty() ? 0 : 1);
    if (!sizes_.empty()) buffer_.push_back(',');
    if (!appendEvent(buffer_, event)) {
      eventsFailed_ = true;
      buffer_.resize(start);
    }
    sizes_.push_back(buffer_.size() - start);
  }
  end_ = buffer_.size();
  // Forgetting the kept batches makes setSending encode each one anew.
  batches_.clear();
  setOthers(saved);
  setSending(saved.sending);
}

// Replays the steps in the order they happened, since taking from the front before or after an add
// can remove different events. The queue passed in is read only for the members flagged as
// changed, never for events.
void QueueText::apply(const QueueChanges& changes, const AnalyticsQueue& rest) {
  for (const auto& step : changes.events) {
    if (step.taken > 0) take(step.taken);
    else add(step.added);
  }
  if (changes.others) setOthers(rest);
  if (changes.sending) setSending(rest.sending);
}

void QueueText::add(std::string_view event) {
  cut();
  if (!sizes_.empty()) buffer_.push_back(',');
  buffer_.append(event);
  sizes_.push_back(event.size());
  end_ = buffer_.size();
}

// Removes the oldest events without moving the ones that stay: begin_ moves forward and head is
// written over the end of the removed text. The cost depends on how many events go, not on how
// many remain.
void QueueText::take(std::size_t count) {
  cut();
  if (count >= sizes_.size()) {
    buffer_.assign(head);  // keeps its room
    begin_ = 0;
    sizes_.clear();
    eventsFailed_ = false;
    end_ = buffer_.size();
    return;
  }
  // The head is written again just before the new first event, over the texts that went.
  std::size_t first = begin_ + head.size();
  for (std::size_t i = 0; i < count; ++i) {
    first += sizes_.front() + 1;
    sizes_.pop_front();
  }
  begin_ = first - head.size();
  buffer_.replace(begin_, head.size(), head);
  // The room in front is given back once it is larger than the file, in one move.
  if (begin_ >= 4096 && begin_ >= end_ - begin_) {
    buffer_.erase(0, begin_);
    end_ -= begin_;
    begin_ = 0;
  }
}

void QueueText::setOthers(const AnalyticsQueue& saved) {
  auto text = othersText(saved);
  othersFailed_ = !text;
  // Starts with the bracket that closes the events array, as the buffer itself leaves that array
  // open for further events.
  others_ = "]";
  if (text) others_ += *text;
  // The log and the identify flag are left out of this count, so on their own they do not make
  // text() produce a file.
  othersCount_ = saved.screens.size() + saved.samples.size();
}

void QueueText::setSending(const std::vector<AnalyticsQueue::Sending>& batches) {
  // A batch keeps its text while it stays in flight: batches leave from anywhere and are added at
  // the end, so each is looked for after the one found before it.
  std::vector<std::pair<AnalyticsQueue::Sending, std::string>> next;
  next.reserve(batches.size());
  sending_.clear();
  sendingCount_ = 0;
  sendingFailed_ = false;
  std::size_t at = 0;
  for (const auto& batch : batches) {
    // The search starts after the last match, so a moved-out entry is never looked at again. With
    // A, B, C kept and A, C, D wanted, A and C are reused, B is passed over and D is encoded. A
    // miss leaves the start where it was.
    std::size_t found = at;
    while (found < batches_.size() && !(batches_[found].first == batch)) ++found;
    if (found < batches_.size()) {
      next.push_back(std::move(batches_[found]));
      at = found + 1;
    } else {
      std::string text;
      if (!appendBatch(text, batch)) sendingFailed_ = true;
      next.emplace_back(batch, std::move(text));
    }
    // The first batch opens the member and later ones add a comma, so without batches the member
    // is absent, as in encodeQueue.
    sending_ += sending_.empty() ? ",\"sending\":[" : ",";
    sending_ += next.back().second;
    sendingCount_ += batch.events.size();
  }
  if (!sending_.empty()) sending_.push_back(']');
  batches_ = std::move(next);
}

// Gives nullopt when nothing is waiting and an empty view when some part could not be encoded, two
// results a caller must tell apart. Otherwise the view points into buffer_ and holds only until
// the next call that changes this object.
std::optional<std::string_view> QueueText::text() {
  cut();
  if (sizes_.empty() && othersCount_ == 0 && sendingCount_ == 0) return std::nullopt;
  if (eventsFailed_ || othersFailed_ || sendingFailed_) return std::string_view();
  buffer_ += others_;
  buffer_ += sending_;
  buffer_.push_back('}');
  return std::string_view(buffer_).substr(begin_);
}

namespace {

void decode(const nlohmann::json& json, Coding::CodingPath& path, AnalyticsQueue::Sending& batch) {
  const auto& object = Coding::objectOf(json, path);
  Coding::required(object, "key", path, batch.key);
  Coding::required(object, "events", path, batch.events);
}

}  // namespace

namespace {

// The file read through the shared coders, the reference for every form.
std::optional<AnalyticsQueue> decodeDocument(std::string_view bytes) {
  auto json = TandryJSON::parse(bytes);
  if (!json) return std::nullopt;
  try {
    Coding::CodingPath path;
    const auto& object = Coding::objectOf(*json, path);
    AnalyticsQueue queue;
    Coding::required(object, "events", path, queue.events);
    Coding::required(object, "screens", path, queue.screens);
    Coding::required(object, "samples", path, queue.samples);
    Coding::required(object, "log", path, queue.log);
    Coding::required(object, "identify", path, queue.identify);
    // This is the one optional member, since the writers leave it out when no batch is in flight.
    // Absent and null both mean none, but any other form than an array refuses the whole file.
    if (auto found = object.find("sending"); found != object.end() && !found->is_null()) {
      const auto& list = *found;
      if (!list.is_array()) return std::nullopt;
      for (const auto& element : list) {
        AnalyticsQueue::Sending batch;
        decode(element, path, batch);
        queue.sending.push_back(std::move(batch));
      }
    }
    return queue;
  } catch (const Coding::DecodingError&) {
    return std::nullopt;
  }
}

// The payload of a value the reader made and drops afterwards: moved, not copied.
template <class T>
T taken(const T* payload) {
  return std::move(*const_cast<T*>(payload));
}

// Reads the file's own shape from its text in one pass: the events straight into their records,
// as their decoder reads them (unknown members ignored, null members absent, a repeated name's
// last value kept), each member's value by the shared value reader's rules. Anything else (names
// with escapes, a byte-order mark, a form a record refuses) is left to the shared coders.
class QueueReader {
 public:
  explicit QueueReader(std::string_view text) : text_(text) {}

  // Succeeds only if the whole text is one object with nothing but blanks after it and every
  // required member is there. Any doubt gives nullopt, and the partly filled queue is dropped.
  std::optional<AnalyticsQueue> read() {
    AnalyticsQueue queue;
    // The smaller members are gathered here as JSON and decoded by the shared coders after the
    // pass, so their rules are not written twice. Assigning by name lets a repeated member's last
    // value win.
    auto rest = nlohmann::json::object();
    bool events = false;
    const bool read = members(0, [&](std::string_view name, int depth) {
      if (name == "events") {
        events = true;
        // Clearing first keeps a repeated member from adding to the earlier list.
        queue.events.clear();
        return eventsOf(depth, queue.events);
      }
      if (name == "sending") {
        queue.sending.clear();
        if (ahead('n')) {
          auto none = value(depth);
          return none && none->isNull();
        }
        return items(depth, [&](int inside) {
          AnalyticsQueue::Sending batch;
          if (!batchOf(inside, batch)) return false;
          queue.sending.push_back(std::move(batch));
          return true;
        });
      }
      // Unknown members are read as well, because the position has to get past their value before
      // the next name.
      auto member = value(depth);
      if (!member) return false;
      if (name == "screens" || name == "samples" || name == "log" || name == "identify") {
        auto json = member->json();
        if (!json) return false;
        rest[std::string(name)] = std::move(*json);
      }
      return true;
    });
    blanks();
    if (!read || !events || at_ != text_.size()) return std::nullopt;
    try {
      Coding::CodingPath path;
      Coding::required(rest, "screens", path, queue.screens);
      Coding::required(rest, "samples", path, queue.samples);
      Coding::required(rest, "log", path, queue.log);
      Coding::required(rest, "identify", path, queue.identify);
    } catch (const Coding::DecodingError&) {
      return std::nullopt;
    }
    return queue;
  }

 private:
  void blanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t'))
      ++at_;
  }
  bool ahead(char c) {
    blanks();
    return at_ < text_.size() && text_[at_] == c;
  }
  bool take(char c) {
    if (!ahead(c)) return false;
    ++at_;
    return true;
  }
  std::optional<JSONValue> value(int depth) { return readJSONValue(text_, at_, depth); }

  // A string without escapes and of ASCII only, as nearly every text of the file is, read where it
  // stands; any other value as the shared reader reads it.
  std::optional<JSONValue> textOrValue(int depth) {
    // The position moves only once the closing quote is found. If an escape, a control byte or a
    // byte past ASCII turns up first, it still stands on the opening quote and the shared reader
    // starts there.
    if (ahead('"')) {
      const std::size_t start = at_ + 1;
      for (std::size_t end = start; end < text_.size(); ++end) {
        const auto c = static_cast<unsigned char>(text_[end]);
        if (c == '"') {
          at_ = end + 1;
          return JSONValue::string(std::string(text_.substr(start, end - start)));
        }
        if (c == '\\' || c < 0x20 || c >= 0x80) break;
      }
    }
    return value(depth);
  }

  // A member's name without escapes or bytes past ASCII, as every name of the file is written.
  std::optional<std::string_view> name() {
    if (!take('"')) return std::nullopt;
    const std::size_t start = at_;
    while (at_ < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[at_]);
      // The old position gives the length, then the increment steps over the closing quote. For a
      // name of 5 letters starting at 2, the quote is at 7 and the position ends at 8.
      if (c == '"') return text_.substr(start, at_++ - start);
      if (c == '\\' || c < 0x20 || c >= 0x80) return std::nullopt;
      ++at_;
    }
    return std::nullopt;
  }

  template <class Member>
  bool members(int depth, Member&& member) {
    if (!take('{')) return false;
    if (take('}')) return true;
    do {
      auto named = name();
      if (!named || !take(':') || !member(*named, depth + 1)) return false;
    } while (take(','));
    return take('}');
  }

  template <class Item>
  bool items(int depth, Item&& item) {
    if (!take('[')) return false;
    if (take(']')) return true;
    do {
      if (!item(depth + 1)) return false;
    } while (take(','));
    return take(']');
  }

  bool eventsOf(int depth, std::vector<AnalyticsAPI::CaptureRequest>& events) {
    return items(depth, [&](int inside) {
      events.emplace_back();
      return eventOf(inside, events.back());
    });
  }

  bool eventOf(int depth, AnalyticsAPI::CaptureRequest& event) {
    bool named = false;
    const bool read = members(depth, [&](std::string_view key, int inside) {
      auto member = textOrValue(inside);
      if (!member) return false;
      const bool null = member->isNull();
      auto text = [&](std::optional<std::string>& field) {
        // A null clears the field, so a repeated name that ends in null leaves it absent. A value
        // of another kind makes the reader give up on the text.
        if (const auto* payload = member->stringValue()) field = taken(payload);
        else if (null) field.reset();
        return null || member->stringValue();
      };
      auto number = [&](std::optional<double>& field) {
        if (const auto* payload = member->numberValue()) field = *payload;
        else if (null) field.reset();
        return null || member->numberValue();
      };
      if (key == "app_version") return text(event.appVersion);
      if (key == "distinct_id") return text(event.distinctId);
      if (key == "session_id") return text(event.sessionId);
      if (key == "user_id") return text(event.userId);
      if (key == "sent_at") return number(event.sentAt);
      if (key == "timestamp") return number(event.timestamp);
      if (key == "event") {
        const auto* payload = member->stringValue();
        if (payload) event.event = taken(payload);
        // The event's name is the only member it must have, and null does not do for it.
        named = payload != nullptr;
        return named;
      }
      if (key == "properties") {
        if (const auto* payload = member->objectValue()) event.properties = taken(payload);
        else if (null) event.properties.reset();
        return null || member->objectValue();
      }
      return true;
    });
    return read && named;
  }

  bool batchOf(int depth, AnalyticsQueue::Sending& batch) {
    bool keyed = false, listed = false;
    const bool read = members(depth, [&](std::string_view name, int inside) {
      if (name == "events") {
        batch.events.clear();
        listed = true;
        return eventsOf(inside, batch.events);
      }
      auto member = value(inside);
      if (!member) return false;
      if (name == "key") {
        const auto* payload = member->stringValue();
        if (payload) batch.key = taken(payload);
        keyed = payload != nullptr;
        return keyed;
      }
      return true;
    });
    // Both members must have been seen, in either order, as the shared decoding requires them too.
    return read && keyed && listed;
  }

  // Only a view, so the bytes must outlive the reader.
  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

// Text in the expected shape is done after the first reader. Everything else is parsed again from
// the start, so nullopt means that both ways refused it.
std::optional<AnalyticsQueue> decodeQueue(std::string_view bytes) {
  if (auto queue = QueueReader(bytes).read()) return queue;
  return decodeDocument(bytes);
}

}  // namespace TandryAnalytics
