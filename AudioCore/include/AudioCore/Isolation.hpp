#pragma once
// Voice isolation of one take into a mono take of the same length, in steps.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>

#include "AudioCore/AudioCore.hpp"
#include "cv_isolate.h"

namespace AudioCore {

class Isolation {
 public:
  struct Step {
    bool more;
    std::int64_t done;
  };

  static std::expected<std::unique_ptr<Isolation>, AudioError> create(const std::filesystem::path& from,
                                                                      const std::filesystem::path& to);
  // A job never finished is ended without keeping its output.
  ~Isolation();
  Isolation(const Isolation&) = delete;
  Isolation& operator=(const Isolation&) = delete;

  std::expected<Step, AudioError> step(std::int64_t frames);
  std::expected<void, AudioError> finish(bool keep);

  const std::int64_t frames;
  bool finished() const { return finished_; }

 private:
  Isolation(cv_isolate* raw, std::int64_t frames) : frames(frames), raw_(raw) {}
  cv_isolate* raw_;
  bool finished_ = false;
};

}  // namespace AudioCore
