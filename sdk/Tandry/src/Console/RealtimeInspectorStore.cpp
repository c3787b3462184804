#include "Tandry/Console/RealtimeInspectorStore.hpp"

#include <algorithm>

namespace Tandry {

namespace {

std::int64_t inlineLength(const TDRealtimeFrame& frame) {
  return frame.body && frame.body->inlineBytes ? static_cast<std::int64_t>(frame.body->inlineBytes->size()) : 0;
}

}  // namespace

std::uint64_t RealtimeInspectorStore::observe(Observer observer) {
  auto id = ++nextObserver_;
  observers_[id] = std::move(observer);
  return id;
}

void RealtimeInspectorStore::stopObserving(std::uint64_t id) { observers_.erase(id); }

void RealtimeInspectorStore::tell(Field field) {
  // A copy: an observer may stop observing while it is told.
  auto each = observers_;
  for (auto& [id, observer] : each) observer(field);
}

void RealtimeInspectorStore::setCounter(std::int64_t& counter, std::int64_t value, Field field) {
  if (counter == value) return;
  counter = value;
  tell(field);
}

void RealtimeInspectorStore::append(TDRealtimeFrame frame) {
  const auto length = inlineLength(frame);
  const bool out = frame.direction == TDRealtimeFrame::Direction::out;
  const auto bytes = frame.bytes;
  frames_.push_front(std::move(frame));
  setCounter(retainedBytes_, retainedBytes_ + length, Field::retainedBytes);
  if (out) {
    setCounter(framesOut_, framesOut_ + 1, Field::framesOut);
    setCounter(bytesOut_, bytesOut_ + bytes, Field::bytesOut);
  } else {
    setCounter(framesIn_, framesIn_ + 1, Field::framesIn);
    setCounter(bytesIn_, bytesIn_ + bytes, Field::bytesIn);
  }
  trim();
  tell(Field::frames);
}

void RealtimeInspectorStore::trim() {
  auto retained = retainedBytes_;
  const auto limit = static_cast<std::size_t>(std::max<std::int64_t>(capacity_, 0));
  while (frames_.size() > limit) {
    retained -= inlineLength(frames_.back());
    frames_.pop_back();
  }
  // Then the byte budget, oldest first, never the newest.
  while (retained > byteBudget && frames_.size() > 1) {
    retained -= inlineLength(frames_.back());
    frames_.pop_back();
  }
  setCounter(retainedBytes_, retained, Field::retainedBytes);
}

void RealtimeInspectorStore::opened(std::string url, Date at) {
  TDRealtimeConnectionInfo info{std::move(url), RealtimeChannelStatus::joined(), at, std::nullopt, std::nullopt, 0};
  if (connection_) info.reconnectCount = connection_->reconnectCount + 1;
  setConnection(std::move(info));
}

void RealtimeInspectorStore::setConnection(std::optional<TDRealtimeConnectionInfo> connection) {
  if (connection_ == connection) return;
  connection_ = std::move(connection);
  tell(Field::connection);
}

void RealtimeInspectorStore::setChannel(const std::string& topic, const RealtimeChannelStatus& status, Date at) {
  auto place = std::find_if(channels_.begin(), channels_.end(),
                            [&](const TDRealtimeChannelInfo& channel) { return !(channel.topic < topic); });
  if (place != channels_.end() && place->topic == topic) {
    place->status = status;
    if (status.isCarrying() && !place->joinedAt) place->joinedAt = at;
  } else {
    channels_.insert(place, TDRealtimeChannelInfo{topic, status, status.isCarrying() ? std::optional(at) : std::nullopt});
  }
  tell(Field::channels);
}

void RealtimeInspectorStore::clear() {
  setConnection(std::nullopt);
  channels_.clear();
  tell(Field::channels);
  frames_.clear();
  tell(Field::frames);
  setCounter(retainedBytes_, 0, Field::retainedBytes);
  setCounter(framesOut_, 0, Field::framesOut);
  setCounter(framesIn_, 0, Field::framesIn);
  setCounter(bytesOut_, 0, Field::bytesOut);
  setCounter(bytesIn_, 0, Field::bytesIn);
}

}  // namespace Tandry
