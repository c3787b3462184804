#pragma once
// The studio voice chain over one take: an analysis pass, then the output pass of clean
// blend, tone, de-esser, gain curve and compressor, with loudness before and after.
#include <cstdint>
#include <memory>
#include <vector>

#include "takes/CafWriter.hpp"
#include "cv_core.h"
#include "cv_loudness.h"
#include "cv_studio.h"
#include "measure/Biquad.hpp"
#include "measure/LoudnessMeter.hpp"
#include "voice/MonoReader.hpp"
#include "voice/VoiceAnalysis.hpp"

namespace cv {

// The tone filters at 48 kHz: 60 Hz high-pass, 180 Hz low shelf and 3.5 kHz presence.
struct ToneFilters {
  Biquad highPass, shelf, presence;
  static ToneFilters make(std::int32_t tone);
  double operator()(double x) { return presence(shelf(highPass(x))); }
};

// The compressor's gain reduction in dB for a detector level `over` dB above its threshold.
double compression_db(double over, std::int32_t compress);

class StudioChain {
 public:
  static constexpr std::int64_t kBlock = 4096;

  static std::unique_ptr<StudioChain> begin(const char* take, const char* isolated, const VoiceAmounts* amounts,
                                            const char* output, cv_status& status);
  ~StudioChain();

  cv_status step(std::uint32_t budget, std::int64_t* done);
  cv_status end(bool keep, cv_loudness* before, cv_loudness* after);

  std::int64_t frames() const { return frames_; }
  double cleanMix() const { return cleanMix_; }
  const VoiceAnalysis& analysis() const { return analysis_; }

 private:
  StudioChain() = default;
  double output(double x, std::int64_t frame);

  VoiceAmounts steps_;
  MonoReader recording_, isolated_;
  bool useIsolated_ = false;
  CafWriter writer_;
  std::int64_t frames_ = 0;
  bool outputPass_ = false;
  bool complete_ = false;
  std::int64_t position_ = 0;
  double cleanMix_ = 0;
  std::vector<float> recordingBlock_ = std::vector<float>(kBlock, 0.0f);
  std::vector<float> isolatedBlock_ = std::vector<float>(kBlock, 0.0f);
  std::vector<float> outputBlock_ = std::vector<float>(kBlock, 0.0f);
  LoudnessMeter before_{1}, after_{1};
  ToneFilters analysisTone_, tone_;
  Biquad deessHighPass_;
  VoiceAnalysis analysis_{0};
  double deessEnvelope_ = 0, compressEnvelope_ = 0;
};

}  // namespace cv
