#pragma once
// Copies an outside audio file into a 48 kHz float take with its peaks file, in steps.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>

#include "AudioCore/AudioCore.hpp"
#include "AudioCore/Handle.hpp"
#include "cv_files.h"

namespace AudioCore {

class Importer {
 public:
  struct Step {
    bool more;
    std::int64_t done;  // frames appended so far
  };

  static std::expected<Importer, AudioError> create(const std::filesystem::path& from,
                                                    const std::filesystem::path& audio,
                                                    const std::filesystem::path& peaks, double speed = 1.0);
  // An importer never finished is ended without keeping its files.

  std::expected<Step, AudioError> step(std::int64_t frames);
  // Keeps (or removes) both files and returns the frames written in all. Ends the handle
  // exactly once; a second call is `state`.
  std::expected<std::int64_t, AudioError> finish(bool keep);

  cv_import* raw() const { return raw_.get(); }
  int channels;
  std::int64_t estimatedFrames;
  bool finished() const { return !raw_; }
  // The samples of the source that were NaN or infinite and were taken as 0, up to the last step.
  std::uint64_t replaced() const { return replaced_; }

 private:
  static void abandon(cv_import* raw) { cv_import_end(raw, false, nullptr); }
  Importer(cv_import* raw, int channels, std::int64_t estimated);
  Handle<cv_import, &Importer::abandon> raw_;
  std::uint64_t replaced_ = 0;
};

}  // namespace AudioCore
