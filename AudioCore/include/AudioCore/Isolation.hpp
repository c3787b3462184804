#pragma once
// Voice isolation of one take into a mono take of the same length, in steps.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>

#include "AudioCore/AudioCore.hpp"
#include "AudioCore/Handle.hpp"
#include "cv_isolate.h"

namespace AudioCore {

class Isolation {
 public:
  struct Step {
    bool more;
    std::int64_t done;
  };

  static std::expected<Isolation, AudioError> create(const std::filesystem::path& from,
                                                     const std::filesystem::path& to);
  // A job never finished is ended without keeping its output.

  std::expected<Step, AudioError> step(std::int64_t frames);
  std::expected<void, AudioError> finish(bool keep);

  std::int64_t frames;
  bool finished() const { return !raw_; }

 private:
  static void abandon(cv_isolate* raw) { cv_isolate_end(raw, false); }
  Isolation(cv_isolate* raw, std::int64_t count) : frames(count), raw_(raw) {}
  Handle<cv_isolate, &Isolation::abandon> raw_;
};

}  // namespace AudioCore
