#pragma once
// The engine's questions to the application that wait for a reply.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace ostrel::serve {

// A one-shot reply channel: one value, or closed without one.
class Channel {
 public:
  void send(nlohmann::json value);
  void close();
  // Blocks until a value arrives or the channel is closed.
  std::optional<nlohmann::json> receive();

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::optional<nlohmann::json> value_;
  bool closed_ = false;
};

class Waiting {
 public:
  // The next question id, "engine-" and a number from 1, with its channel registered. Nothing
  // when the table is closed (the server has shut down).
  std::optional<std::pair<std::string, std::shared_ptr<Channel>>> ask();
  // Hands a reply to the question with this id; false when none waits for it.
  bool answer(const std::string& id, nlohmann::json result);
  // Wakes every waiting question without a value; later questions end at once.
  void closeAll();

 private:
  std::mutex lock_;
  std::map<std::string, std::shared_ptr<Channel>> entries_;
  std::atomic<std::uint64_t> counter_{0};
  bool closed_ = false;
};

}  // namespace ostrel::serve
