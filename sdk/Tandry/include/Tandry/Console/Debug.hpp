#pragma once

#include "Tandry/Runtime/Locked.hpp"
#include "Tandry/Console/ConsoleRecorder.hpp"

#include <memory>

namespace Tandry {

class TandryClient;

// The debug console as the client holds it: the recorder, and the client it belongs to, held
// weakly (set once the client is made).
class Debug {
 public:
  explicit Debug(std::shared_ptr<ConsoleRecorder> recorder) : recorder_(std::move(recorder)) {}

  const std::shared_ptr<ConsoleRecorder>& recorder() const { return recorder_; }
  std::shared_ptr<TandryClient> owner() {
    return owner_.withLock([](const auto& held) { return held.lock(); });
  }
  void setOwner(std::weak_ptr<TandryClient> client) {
    owner_.withLock([&](auto& held) { held = std::move(client); });
  }

 private:
  std::shared_ptr<ConsoleRecorder> recorder_;
  Locked<std::weak_ptr<TandryClient>> owner_;
};

}  // namespace Tandry
