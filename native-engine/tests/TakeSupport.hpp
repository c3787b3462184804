#pragma once
// Takes for tests: generated signals written as engine CAF takes and opened in a source set;
// spoken test audio from espeak-ng, resampled with libsoxr.
#include <soxr.h>

#include <memory>
#include <string>

#include "SignalSupport.hpp"
#include "TestSupport.hpp"
#include "takes/CafWriter.hpp"
#include "cv_sources.h"

namespace cvtake {

inline bool write_take(const std::string& path, const cvsig::Signal& s) {
  cv::CafWriter w;
  if (!w.open(path.c_str(), nullptr, s.channels)) return false;
  if (s.frames() > 0 && !w.append(s.samples.data(), static_cast<std::uint32_t>(s.frames()))) return false;
  return w.finish(false);
}

struct SourceSet {
  cv_sources* raw = cv_sources_create();
  cvtest::TempDir dir;
  ~SourceSet() { cv_sources_destroy(raw); }
  // Writes the signal as a take and opens it in `slot`.
  bool put(std::uint32_t slot, const cvsig::Signal& s) {
    const std::string path = dir / ("take" + std::to_string(slot) + ".caf");
    return write_take(path, s) && cv_sources_open(raw, slot, path.c_str()) == CV_OK;
  }
};

// Mono resampling by libsoxr at high quality.
inline std::vector<float> resample(const std::vector<float>& in, double from, double to) {
  std::vector<float> out(static_cast<std::size_t>(static_cast<double>(in.size()) * to / from) + 64);
  size_t done = 0;
  soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  soxr_quality_spec_t q = soxr_quality_spec(SOXR_HQ, 0);
  soxr_oneshot(from, to, 1, in.data(), in.size(), nullptr, out.data(), out.size(), &done, &io, &q, nullptr);
  out.resize(done);
  return out;
}

// espeak-ng speaking `text`, at 48 kHz × `speed` taken as 48 kHz (speed > 1 runs long,
// as a recorder whose clock is fast). Empty when espeak-ng is missing.
inline cvsig::Signal speech(const std::string& text, double speed = 1.0, int wordsPerMinute = 160) {
  cvtest::TempDir dir;
  const std::string wav = dir / "speech.wav";
  int status = -1;
  cvtest::run("espeak-ng -s " + std::to_string(wordsPerMinute) + " -w '" + wav + "' '" + text + "' 2>/dev/null",
              &status);
  const auto bytes = cvtest::bytes(wav);
  cvsig::Signal s{1, {}};
  if (status != 0 || bytes.size() <= 44) return s;
  // espeak-ng writes 16-bit mono PCM at 22,050 Hz after a 44-byte header.
  std::vector<float> raw((bytes.size() - 44) / 2);
  for (std::size_t i = 0; i < raw.size(); ++i)
    raw[i] = static_cast<float>(static_cast<std::int16_t>(bytes[44 + 2 * i] | bytes[45 + 2 * i] << 8)) / 32768.0f;
  s.samples = resample(raw, 22050.0, 48000.0 * speed);
  return s;
}

inline const char* kSpeechText =
    "The quick brown fox jumps over the lazy dog. Podcasts are recorded on many devices at once, and each one "
    "starts at its own moment. To line them up we look for the same words in both recordings. Every sentence has "
    "its own rhythm of syllables and pauses, which makes the onsets of speech a good fingerprint. We speak for a "
    "while longer so that the recording is long enough to measure. One, two, three, four, five, six, seven, eight, "
    "nine, ten. The weather today is cloudy with a chance of rain in the afternoon.";

}  // namespace cvtake
