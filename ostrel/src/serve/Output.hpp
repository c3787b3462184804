#pragma once
// The engine's one output stream: whole lines under one lock.
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

namespace ostrel::serve {

class Output {
 public:
  explicit Output(int fd) : fd_(fd) {}
  // Writes the value as one compact line; a line that cannot be written is lost silently.
  void write(const nlohmann::json& value);

 private:
  std::mutex lock_;
  int fd_;
};

}  // namespace ostrel::serve
