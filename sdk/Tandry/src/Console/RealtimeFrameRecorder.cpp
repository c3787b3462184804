#include "Tandry/Console/RealtimeFrameRecorder.hpp"

#include "Tandry/Console/Redaction.hpp"
#include "Tandry/Text/TandryJSON.hpp"

#include <boost/asio/post.hpp>

#include <array>

namespace Tandry {

namespace {

constexpr std::string_view channelPrefix = "realtime:";

std::optional<std::string> stringAt(const nlohmann::json& value) {
  if (!value.is_string()) return std::nullopt;
  return value.get<std::string>();
}

}  // namespace

RealtimeFrameRecorder::Envelope RealtimeFrameRecorder::envelope(std::string_view text) {
  auto parsed = TandryJSON::parse(text);
  return parsed ? envelope(*parsed) : Envelope{};
}

RealtimeFrameRecorder::Envelope RealtimeFrameRecorder::envelope(const nlohmann::json& frame) {
  Envelope read;
  if (!frame.is_array() || frame.size() < 4 || !frame[2].is_string() || !frame[3].is_string()) return read;
  std::string topic = frame[2].get<std::string>();
  if (topic.starts_with(channelPrefix)) topic.erase(0, channelPrefix.size());
  read.topic = std::move(topic);
  read.event = frame[3].get<std::string>();
  read.joinRef = stringAt(frame[0]);
  read.ref = stringAt(frame[1]);
  if (read.event == "phx_reply" && frame.size() > 4 && frame[4].is_object()) {
    const auto& payload = frame[4];
    if (auto status = payload.find("status"); status != payload.end()) read.replyStatus = stringAt(*status);
    if (auto response = payload.find("response"); response != payload.end() && response->is_object())
      if (auto reason = response->find("reason"); reason != response->end()) read.replyReason = stringAt(*reason);
  }
  return read;
}

bool RealtimeFrameRecorder::isRetryable(std::string_view reason) {
  constexpr std::array<std::string_view, 4> retryable{"unavailable", "rate_limited", "too_many_channels", "timeout"};
  for (auto word : retryable)
    if (word == reason) return true;
  return false;
}

std::shared_ptr<RealtimeFrameRecorder> RealtimeFrameRecorder::make(std::shared_ptr<RealtimeInspectorStore> store,
                                                                   std::function<bool()> isRecording,
                                                                   Runtime::Executor main) {
  return std::shared_ptr<RealtimeFrameRecorder>(
      new RealtimeFrameRecorder(std::move(store), std::move(isRecording), std::move(main)));
}

std::uint64_t RealtimeFrameRecorder::ownerGeneration() {
  std::lock_guard guard(lock_);
  return owner_;
}

std::size_t RealtimeFrameRecorder::pendingCount() {
  std::lock_guard guard(lock_);
  return pending_.size();
}

bool RealtimeFrameRecorder::scheduled() {
  if (draining_) return false;
  draining_ = true;
  return true;
}

void RealtimeFrameRecorder::drain() {
  boost::asio::post(main_, [self = shared_from_this()] { self->flush(); });
}

std::optional<RealtimeChannelStatus> RealtimeFrameRecorder::inferred(Direction direction, const Envelope& envelope) {
  if (envelope.topic == "phoenix" || envelope.topic == "?") return std::nullopt;
  const auto& event = envelope.event;
  if (direction == Direction::out) {
    if (event == "phx_join") {
      if (envelope.ref) joins_[*envelope.ref] = envelope.topic;
      return RealtimeChannelStatus::joining();
    }
    if (event == "phx_leave") return RealtimeChannelStatus::idle();
    return std::nullopt;
  }
  if (event == "phx_close") return RealtimeChannelStatus::idle();
  if (event == "phx_error") return RealtimeChannelStatus::joining();
  if (event != "phx_reply" || !envelope.ref || !envelope.joinRef || *envelope.ref != *envelope.joinRef)
    return std::nullopt;
  auto join = joins_.find(*envelope.ref);
  if (join == joins_.end()) return std::nullopt;
  joins_.erase(join);
  if (envelope.replyStatus == "ok") return RealtimeChannelStatus::joined();
  std::string reason = envelope.replyReason ? *envelope.replyReason
                       : envelope.replyStatus ? *envelope.replyStatus
                                              : std::string("refused");
  return RealtimeChannelStatus::refused(reason, envelope.replyReason && isRetryable(*envelope.replyReason));
}

void RealtimeFrameRecorder::record(Direction direction, std::string_view text, std::optional<std::uint64_t> owner,
                                   Date at) {
  if (!isRecording_()) return;
  // One parse serves the envelope and the redaction; text that is no JSON has the empty envelope.
  Envelope read;
  auto redacted = redactedJSON(text, [&](const nlohmann::json& frame) { read = envelope(frame); });
  keep(direction, text.size(), read, std::move(redacted), owner, at);
}

void RealtimeFrameRecorder::recordParsed(Direction direction, std::string_view text, const nlohmann::json& parsed,
                                         std::optional<std::uint64_t> owner, Date at) {
  if (!isRecording_()) return;
  keep(direction, text.size(), envelope(parsed), redactedJSONDocument(parsed, text.size()), owner, at);
}

void RealtimeFrameRecorder::keep(Direction direction, std::size_t bytes, const Envelope& read, std::string redacted,
                                 std::optional<std::uint64_t> owner, Date at) {
  TDBodyRef body;
  body.size = static_cast<std::int64_t>(redacted.size());
  body.truncated = redacted.size() > inlineLimit;
  // A cut body is copied, so the store holds no more than the bytes it counts.
  body.inlineBytes = body.truncated ? redacted.substr(0, inlineLimit) : std::move(redacted);
  TDRealtimeFrame frame{UUID::random(),
                        at,
                        direction == Direction::out ? TDRealtimeFrame::Direction::out : TDRealtimeFrame::Direction::in,
                        read.topic,
                        read.event,
                        static_cast<std::int64_t>(bytes),
                        std::move(body)};
  bool start = false;
  {
    std::lock_guard guard(lock_);
    if (!current(owner)) return;
    auto change = inferred(direction, read);
    pending_.emplace_back(std::move(frame));
    if (change) pending_.emplace_back(Channel{read.topic, *change, at});
    start = scheduled();
  }
  if (start) drain();
}

void RealtimeFrameRecorder::opened(const std::string& url, std::optional<std::uint64_t> owner, Date at) {
  if (!isRecording_()) return;
  auto shown = redactedURL(url);
  bool start = false;
  {
    std::lock_guard guard(lock_);
    if (!current(owner)) return;
    pending_.emplace_back(Opened{std::move(shown), at});
    start = scheduled();
  }
  if (start) drain();
}

void RealtimeFrameRecorder::closed(const std::optional<std::string>& reason, std::optional<std::uint64_t> owner,
                                   Date at) {
  if (!isRecording_()) return;
  bool start = false;
  {
    std::lock_guard guard(lock_);
    if (!current(owner)) return;
    joins_.clear();
    pending_.emplace_back(Closed{reason, at});
    pending_.emplace_back(AllOffline{at});
    start = scheduled();
  }
  if (start) drain();
}

void RealtimeFrameRecorder::restart() {
  bool start = false;
  {
    std::lock_guard guard(lock_);
    ++owner_;
    pending_.clear();
    joins_.clear();
    stale_ = true;
    start = scheduled();
  }
  if (start) drain();
}

void RealtimeFrameRecorder::reset() {
  {
    std::lock_guard guard(lock_);
    pending_.clear();
    joins_.clear();
  }
  store_->clear();
}

void RealtimeFrameRecorder::flush() {
  // The two lists trade places, so the queue keeps the room a busy stream made it and the socket
  // does not grow it again after every drain.
  // An observer that flushes again while it is told gets an empty list of its own.
  std::vector<Change> taken = std::move(spare_);
  spare_ = {};
  bool stale = false;
  {
    std::lock_guard guard(lock_);
    taken.swap(pending_);
    stale = stale_;
    draining_ = false;
    stale_ = false;
  }
  if (stale) store_->clear();
  for (auto& change : taken) apply(change);
  taken.clear();
  spare_ = std::move(taken);
}

void RealtimeFrameRecorder::apply(Change& change) {
  if (auto* frame = std::get_if<TDRealtimeFrame>(&change)) {
    store_->append(std::move(*frame));
  } else if (auto* opened = std::get_if<Opened>(&change)) {
    store_->opened(std::move(opened->url), opened->at);
  } else if (auto* closed = std::get_if<Closed>(&change)) {
    if (!store_->connection()) return;
    auto info = *store_->connection();
    info.state = RealtimeChannelStatus::offline();
    info.closedAt = closed->at;
    info.closeReason = closed->reason;
    store_->setConnection(std::move(info));
  } else if (auto* channel = std::get_if<Channel>(&change)) {
    store_->setChannel(channel->topic, channel->status, channel->at);
  } else if (auto* offline = std::get_if<AllOffline>(&change)) {
    std::vector<std::string> carried;
    for (const auto& known : store_->channels())
      if (known.status.kind == RealtimeChannelStatus::Case::joined ||
          known.status.kind == RealtimeChannelStatus::Case::joining)
        carried.push_back(known.topic);
    for (const auto& topic : carried) store_->setChannel(topic, RealtimeChannelStatus::offline(), offline->at);
  }
}

}  // namespace Tandry
