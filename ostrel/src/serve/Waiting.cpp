/*
 * Pairs each question to the application with a one-shot channel under its id. The asking thread
 * registers the channel with ask and blocks in receive; answer or closeAll wakes it, after letting
 * go of the table's lock.
 */
#include "serve/Waiting.hpp"

namespace ostrel::serve {

void Channel::send(nlohmann::json value) {
  {
    std::lock_guard hold(lock_);
    // The first value wins: a second send, or one after close, is dropped.
    if (value_ || closed_) return;
    value_ = std::move(value);
  }
  changed_.notify_all();
}

void Channel::close() {
  {
    std::lock_guard hold(lock_);
    closed_ = true;
  }
  changed_.notify_all();
}

std::optional<nlohmann::json> Channel::receive() {
  std::unique_lock hold(lock_);
  changed_.wait(hold, [&] { return value_.has_value() || closed_; });
  return value_;
}

std::optional<std::pair<std::string, std::shared_ptr<Channel>>> Waiting::ask() {
  std::uint64_t n = counter_.fetch_add(1) + 1;
  std::string id = "engine-" + std::to_string(n);
  auto channel = std::make_shared<Channel>();
  std::lock_guard hold(lock_);
  // Checked under the lock that closeAll takes, so no channel can be registered after its swap and
  // wait forever.
  if (closed_) return std::nullopt;
  entries_[id] = channel;
  return std::make_pair(id, channel);
}

bool Waiting::answer(const std::string& id, nlohmann::json result) {
  std::shared_ptr<Channel> channel;
  {
    std::lock_guard hold(lock_);
    auto it = entries_.find(id);
    if (it == entries_.end()) return false;
    channel = std::move(it->second);
    // With the entry gone, a second reply to the same id returns false.
    entries_.erase(it);
  }
  channel->send(std::move(result));
  return true;
}

void Waiting::closeAll() {
  std::map<std::string, std::shared_ptr<Channel>> entries;
  {
    std::lock_guard hold(lock_);
    closed_ = true;
    entries.swap(entries_);
  }
  for (auto& [id, channel] : entries) channel->close();
}

}  // namespace ostrel::serve
