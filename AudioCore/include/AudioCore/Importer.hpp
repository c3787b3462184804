#pragma once
// Copies an outside audio file into a 48 kHz float take with its peaks file, in steps.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>

#include "AudioCore/AudioCore.hpp"
#include "cv_files.h"

namespace AudioCore {

class Importer {
 public:
  struct Step {
    bool more;
    std::int64_t done;  // frames appended so far
  };

  static std::expected<std::unique_ptr<Importer>, AudioError> create(const std::filesystem::path& from,
                                                                     const std::filesystem::path& audio,
                                                                     const std::filesystem::path& peaks,
                                                                     double speed = 1.0);
  // An importer never finished is ended without keeping its files.
  ~Importer();
  Importer(const Importer&) = delete;
  Importer& operator=(const Importer&) = delete;

  std::expected<Step, AudioError> step(std::int64_t frames);
  // Keeps (or removes) both files and returns the frames written in all. Ends the handle
  // exactly once; a second call is `state`.
  std::expected<std::int64_t, AudioError> finish(bool keep);

  cv_import* const raw;
  const int channels;
  const std::int64_t estimatedFrames;
  bool finished() const { return finished_; }

 private:
  Importer(cv_import* raw, int channels, std::int64_t estimated);
  bool finished_ = false;
};

}  // namespace AudioCore
