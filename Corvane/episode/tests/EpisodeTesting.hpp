#pragma once
// Packages of made audio in a temporary library, the fake output engine, and the file calls of a
// disk that is full.
#include "Player.hpp"

#include "StudioPackage.hpp"
#include "VezuveVor/base/DurableWrite.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <functional>
#include <vector>

namespace EpisodeTesting {

// Players over the engine's fake output, driven by cycle().
inline Corvane::Player::Engines fakeOutput() {
  return [](std::shared_ptr<AudioCore::Sources> sources, AudioCore::Engine::MainExecutor main) {
    return AudioCore::Engine::fake(std::move(sources), std::move(main));
  };
}

// The fake output run as a device runs it, only faster: a tenth of a second every few
// milliseconds, while this lives.
struct Sounding {
  explicit Sounding(Corvane::Player* player) {
    QObject::connect(&timer, &QTimer::timeout, [player, this] {
      if (auto* engine = player->engine()) engine->cycle(out.data(), 4800, AudioCore::HostTime::now());
    });
    timer.start(5);
  }
  std::vector<float> out = std::vector<float>(2 * 4800);
  QTimer timer;
};

// No output device at all.
inline Corvane::Player::Engines noOutput() {
  return [](std::shared_ptr<AudioCore::Sources>,
            AudioCore::Engine::MainExecutor) -> std::expected<AudioCore::Engine, AudioCore::AudioError> {
    return std::unexpected(AudioCore::AudioError::device);
  };
}

// Writes fail as on a full disk; `writes` counts the attempts.
inline VezuveVor::FileCalls fullDisk(int* writes = nullptr) {
  auto calls = VezuveVor::FileCalls::system();
  calls.write = [writes](int, const void*, size_t) -> ssize_t {
    if (writes) ++*writes;
    errno = ENOSPC;
    return -1;
  };
  return calls;
}

// Runs the event loop until the condition holds or `limit` (five seconds) has passed.
inline bool until(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > limit.count()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

}  // namespace EpisodeTesting
