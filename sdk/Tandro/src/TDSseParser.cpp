#include "Tandro/TDSseParser.hpp"

namespace Tandro {

std::vector<TDSseParser::Event> TDSseParser::consume(std::string_view chunk) {
  std::vector<Event> events;
  if (overflowed_) return events;
  // A carriage return and line feed inside the chunk become one line feed; the text between such
  // pairs is copied in runs, not byte by byte.
  buffer_.reserve(buffer_.size() + chunk.size());
  for (std::size_t from = 0; from < chunk.size();) {
    std::size_t pair = chunk.find("\r\n", from);
    if (pair == std::string_view::npos) {
      buffer_.append(chunk.substr(from));
      break;
    }
    buffer_.append(chunk.substr(from, pair - from));
    from = pair + 1;
  }
  while (true) {
    std::size_t feed = buffer_.find('\n', scanned_);
    if (feed == std::string::npos) {
      scanned_ = buffer_.size();
      break;
    }
    std::string_view text(buffer_.data() + start_, feed - start_);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    line(text, events);
    start_ = scanned_ = feed + 1;
  }
  if (buffer_.size() - start_ > maxPendingLine) {
    overflowed_ = true;
    buffer_.clear();
    start_ = scanned_ = 0;
    return events;
  }
  // Drop what was read once it is the larger part of the buffer: amortised linear.
  if (start_ > 0 && start_ * 2 >= buffer_.size()) {
    buffer_.erase(0, start_);
    scanned_ -= start_;
    start_ = 0;
  }
  return events;
}

void TDSseParser::line(std::string_view text, std::vector<Event>& events) {
  if (text.empty()) {
    if (!dataLines_.empty()) {
      std::string payload;
      for (std::size_t i = 0; i < dataLines_.size(); ++i) {
        if (i > 0) payload.push_back('\n');
        payload += dataLines_[i];
      }
      events.push_back({eventName_, std::move(payload)});
    }
    dataLines_.clear();
    eventName_.reset();
    return;
  }
  if (text.front() == ':') return;
  auto value = [](std::string_view rest) {
    if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    return std::string(rest);
  };
  if (text.starts_with("data:")) {
    dataLines_.push_back(value(text.substr(5)));
  } else if (text.starts_with("event:")) {
    eventName_ = value(text.substr(6));
  }
}

}  // namespace Tandro
