#include "TandryAnalytics/AnalyticsQueue.hpp"

#include "Tandry/Coding/RecordCoding.hpp"
#include "Tandry/Text/TandryJSON.hpp"

#include <algorithm>

namespace TandryAnalytics {

using namespace Tandry;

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

void AnalyticsQueue::keep(bool analytics, bool performance) {
  if (!analytics) {
    events.clear();
    screens.clear();
    sending.clear();
    for (auto& sample : samples) sample = anonymised(std::move(sample));
  }
  if (!performance) samples.clear();
}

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
  if (log.size() > limit) log.erase(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(log.size() - limit));
}

std::size_t AnalyticsQueue::cap(std::size_t limit) {
  std::size_t dropped = 0;
  auto trim = [&](auto& list) {
    const std::size_t over = std::min(count() - std::min(count(), limit), list.size());
    list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(over));
    dropped += over;
  };
  trim(events);
  trim(samples);
  trim(screens);
  while (count() > limit && !sending.empty()) {
    dropped += sending.front().events.size();
    sending.erase(sending.begin());
  }
  return dropped;
}

namespace {

// The file's text with the waiting events given as their array's text, and the batches in flight
// as theirs when given: the members are written in the order of their names, so "events" comes
// first and "sending" last.
std::string withEvents(std::string_view events, const AnalyticsQueue& rest, std::optional<std::string_view> sending) {
  nlohmann::json json = nlohmann::json::object();
  json["screens"] = Coding::encode(rest.screens);
  json["samples"] = Coding::encode(rest.samples);
  json["log"] = Coding::encode(rest.log);
  json["identify"] = rest.identify;
  if (!sending && !rest.sending.empty()) {
    auto batches = nlohmann::json::array();
    for (const auto& batch : rest.sending)
      batches.push_back({{"key", batch.key}, {"events", Coding::encode(batch.events)}});
    json["sending"] = std::move(batches);
  }
  auto others = TandryJSON::encode(json);
  if (!others || events.empty() || (sending && sending->empty())) return std::string();
  std::string text;
  text.reserve(events.size() + others->size() + (sending ? sending->size() : 0) + 24);
  text.append("{\"events\":").append(events).append(",").append(std::string_view(*others).substr(1));
  if (sending && *sending != "[]") {
    text.pop_back();
    text.append(",\"sending\":").append(*sending).append("}");
  }
  return text;
}

std::string eventText(const AnalyticsAPI::CaptureRequest& event) {
  return TandryJSON::encode(Coding::write(event)).value_or(std::string());
}

}  // namespace

bool EventTexts::append(std::string& text, const std::vector<AnalyticsAPI::CaptureRequest>& events, Known& known,
                        std::size_t& at, Known& next) {
  text += '[';
  bool first = true;
  for (const auto& event : events) {
    if (next.empty()) {
      // Taken batches and the cap drop events from the front: the first is looked for among all.
      while (at < known.size() && !(known[at].first == event)) ++at;
    } else if (at + 1 < known.size() && !(known[at].first == event) && known[at + 1].first == event) {
      ++at;
    }
    if (at < known.size() && known[at].first == event) {
      next.push_back(std::move(known[at]));
      ++at;
    } else {
      auto encoded = eventText(event);
      if (encoded.empty()) return false;  // a number JSON cannot carry
      next.emplace_back(event, std::move(encoded));
    }
    if (!first) text += ',';
    first = false;
    text += next.back().second;
  }
  text += ']';
  return true;
}

std::string EventTexts::array(const std::vector<AnalyticsAPI::CaptureRequest>& events) {
  Known next;
  next.reserve(events.size());
  std::string text;
  std::size_t at = 0;
  if (!append(text, events, waiting_, at, next)) return std::string();
  waiting_ = std::move(next);
  return text;
}

std::string EventTexts::sending(const std::vector<AnalyticsQueue::Sending>& batches) {
  Known next;
  std::string text = "[";
  std::size_t at = 0;
  for (const auto& batch : batches) {
    if (text.size() > 1) text += ',';
    text += "{\"events\":";
    if (!append(text, batch.events, inFlight_, at, next)) return std::string();
    text.append(",\"key\":").append(TandryJSON::encode(nlohmann::json(batch.key)).value_or("\"\"")).append("}");
  }
  text += ']';
  inFlight_ = std::move(next);
  return text;
}

std::string encodeQueue(const AnalyticsQueue& queue) {
  auto events = TandryJSON::encode(Coding::encode(queue.events));
  if (!events) return std::string();
  return withEvents(*events, queue, std::nullopt);
}

std::optional<std::string> encodeSaved(const AnalyticsQueue& queue, bool analytics, bool performance,
                                       EventTexts& texts) {
  AnalyticsQueue rest;
  // The batches in flight are not copied: their text is made from the queue itself.
  if (analytics) rest.screens = queue.screens;
  if (performance) {
    rest.samples = queue.samples;
    if (!analytics)
      for (auto& sample : rest.samples) sample = AnalyticsQueue::anonymised(std::move(sample));
  }
  if (rest.holdsNothingToSend() && (!analytics || (queue.events.empty() && queue.sending.empty()))) return std::nullopt;
  if (!analytics) return withEvents("[]", rest, std::nullopt);
  return withEvents(texts.array(queue.events), rest, texts.sending(queue.sending));
}

namespace {

void decode(const nlohmann::json& json, Coding::CodingPath& path, AnalyticsQueue::Sending& batch) {
  const auto& object = Coding::objectOf(json, path);
  Coding::required(object, "key", path, batch.key);
  Coding::required(object, "events", path, batch.events);
}

}  // namespace

std::optional<AnalyticsQueue> decodeQueue(std::string_view bytes) {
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

}  // namespace TandryAnalytics
