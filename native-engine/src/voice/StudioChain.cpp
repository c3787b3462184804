/*
 * Processes a voice take in two passes, a limited number of frames per call, and writes the result
 * as one channel, behind C functions that turn exceptions into status codes. After begin, step has
 * to be called until it stops returning CV_MORE, and end then closes the file and reports
 * loudness. The first pass feeds the blended and toned samples to VoiceAnalysis; the second needs
 * its gain curve and thresholds, so nothing is written before the whole take is measured. Blend
 * and tone must act alike in both passes, or those thresholds would not fit the signal.
 */
#include "voice/StudioChain.hpp"

#include <cmath>

namespace cv {

// The knee meets both straight parts: (over + 3)² / 12 is 0 at -3 and 3 at 3. A compress of 500
// gives a ratio of 4, so 9 dB over the threshold is reduced by 0.75 * 9 = 6.75 dB.
double compression_db(double over, std::int32_t compress) {
  double e = 0;
  if (over >= 3)
    e = over;
  else if (over > -3)
    e = (over + 3) * (over + 3) / 12.0;  // soft knee of 6 dB
  else
    return 0;
  const double ratio = 1.0 + compress * 6.0 / 1000.0;
  return (1.0 - 1.0 / ratio) * e;
}

ToneFilters ToneFilters::make(std::int32_t tone) {
  ToneFilters t;
  t.highPass =
      Biquad::make(0.994461788958195, -1.98892357791639, 0.994461788958195, -1.9888929058996532, 0.9889542499331265);
  {
    // A is the square root of the shelf's linear gain, hence the 40: tone 1000 lifts the lows by 4
    // dB. Tone 0 gives A = 1, where numerator and denominator coincide and the shelf changes
    // nothing.
    const double A = std::pow(10.0, tone * 4.0 / 1000.0 / 40.0);
    const double cosw = 0.9997224302180006;
    const double alpha = 0.01665926947700609;
    const double k = 2.0 * std::sqrt(A) * alpha;
    const double a0 = (A + 1) + (A - 1) * cosw + k;
    t.shelf = Biquad::make(A * ((A + 1) - (A - 1) * cosw + k) / a0, 2 * A * ((A - 1) - (A + 1) * cosw) / a0,
                           A * ((A + 1) - (A - 1) * cosw - k) / a0, -2 * ((A - 1) + (A + 1) * cosw) / a0,
                           ((A + 1) + (A - 1) * cosw - k) / a0);
  }
  {
    const double A = std::pow(10.0, tone * 2.0 / 1000.0 / 40.0);
    const double alpha = 0.24571593901055624;
    const double twoCos = 1.7937454830653767;
    const double d = 1 + alpha / A;
    t.presence = Biquad::make((1 + alpha * A) / d, -twoCos / d, (1 - alpha * A) / d, -twoCos / d, (1 - alpha / A) / d);
  }
  return t;
}

std::unique_ptr<StudioChain> StudioChain::begin(const char* take, const char* isolated, const VoiceAmounts* amounts,
                                                const char* output, cv_status& status) {
  std::unique_ptr<StudioChain> c(new StudioChain());
  if (amounts == nullptr) {
    status = CV_ERR_ARGUMENT;
    return nullptr;
  }
  c->steps_ = *amounts;
  if (!c->recording_.open(take)) {
    status = CV_ERR_FORMAT;
    return nullptr;
  }
  c->frames_ = c->recording_.frames();
  if (c->steps_.clean >= 1) {
    if (isolated == nullptr || !c->isolated_.open(isolated)) {
      status = CV_ERR_FORMAT;
      return nullptr;
    }
    if (c->isolated_.frames() != c->frames_) {
      status = CV_ERR_ARGUMENT;
      return nullptr;
    }
    c->useIsolated_ = true;
    // At clean 1000 the mix is 1 - 10^(-32 / 20) = 0.975, so whatever the isolated take lacks
    // remains, 32 dB lower.
    c->cleanMix_ = 1.0 - std::pow(10.0, -(32.0 * c->steps_.clean / 1000.0) / 20.0);
  }
  // Two sets with equal coefficients, because filters carry state: the output pass has to start as
  // the analysis pass did, not with the end of the take still ringing.
  c->analysisTone_ = ToneFilters::make(c->steps_.tone);
  c->tone_ = ToneFilters::make(c->steps_.tone);
  // These are the coefficients of sibilant_ in VoiceAnalysis. deessThreshold is measured through
  // that filter, so the two have to change together.
  c->deessHighPass_ = Biquad::make(0.6574551914912297, -1.3149103829824593, 0.6574551914912297, -1.1939133677205782,
                                   0.4359073982443405);
  c->analysis_ = VoiceAnalysis(c->frames_);
  // Opened last, so that a bad argument or input returns before the output is touched.
  if (output == nullptr || !c->writer_.open(output, nullptr, 1)) {
    status = CV_ERR_IO;
    return nullptr;
  }
  status = CV_OK;
  return c;
}

StudioChain::~StudioChain() {
  if (writer_.isOpen()) writer_.finish(true);
}

double StudioChain::output(double x, std::int64_t frame) {
  if (steps_.deess >= 1) {
    const double h = deessHighPass_(x);
    const double h2 = h * h;
    deessEnvelope_ += (h2 - deessEnvelope_) * (h2 > deessEnvelope_ ? 0.02061781866875989 : 0.0005206977231971832);
    const double level = deessEnvelope_ > 1e-20 ? 10.0 * std::log10(deessEnvelope_) : -200.0;
    const double over = level - analysis_.deessThreshold;
    if (over > 0) {
      // Only the high-passed part h is turned down. With deess 500 the cap is 6 dB; 4 dB over
      // gives r = 3, which takes away 0.29 of h.
      const double r = std::min(0.75 * over, steps_.deess * 12.0 / 1000.0);
      x = x - h * (1.0 - std::pow(10.0, -r / 20.0));
    }
  }
  const auto& curve = analysis_.gainCurve;
  if (!curve.empty()) {
    const double m = static_cast<double>(curve.size());
    // Curve values sit at block centres: frame 720 reads curve[1] exactly, frame 480 the midpoint
    // of curve[0] and curve[1]. The clamped ends keep i + 1 inside the curve.
    const double t = (static_cast<double>(frame) - 240.0) / 480.0;
    double g = 0;
    if (t <= 0) {
      g = curve.front();
    } else if (t >= m - 1) {
      g = curve.back();
    } else {
      const auto i = static_cast<std::size_t>(t);
      const double f = t - static_cast<double>(i);
      g = curve[i] + (curve[i + 1] - static_cast<double>(curve[i])) * f;
    }
    x *= g;
  }
  if (steps_.compress >= 1) {
    // The detector follows the signal after the gain curve, which is why compressThreshold depends
    // on whether levelling is on.
    const double x2 = x * x;
    compressEnvelope_ +=
        (x2 - compressEnvelope_) * (x2 > compressEnvelope_ ? 0.004157998154890041 : 0.0002083116334513635);
    const double level = compressEnvelope_ > 1e-20 ? 10.0 * std::log10(compressEnvelope_) : -200.0;
    const double r = compression_db(level - analysis_.compressThreshold, steps_.compress);
    if (r > 0) x *= std::pow(10.0, -r / 20.0);
  }
  return x;
}

cv_status StudioChain::step(std::uint32_t budget, std::int64_t* done) {
  if (complete_) {
    if (done != nullptr) *done = 2 * frames_;
    return CV_OK;
  }
  // Bounded by the current pass, so one call never runs from analysis into output; a zero budget
  // processes no samples.
  std::int64_t left = std::min<std::int64_t>(frames_ - position_, budget);
  while (left > 0) {
    const std::int64_t n = std::min(left, kBlock);
    const auto count = static_cast<std::uint32_t>(n);
    if (!recording_.read(position_, count, recordingBlock_.data())) return CV_ERR_IO;
    if (useIsolated_ && !isolated_.read(position_, count, isolatedBlock_.data())) return CV_ERR_IO;
    if (!outputPass_) before_.add(recordingBlock_.data(), count);
    for (std::int64_t i = 0; i < n; ++i) {
      double x = recordingBlock_[static_cast<std::size_t>(i)];
      if (useIsolated_) x = x + cleanMix_ * (isolatedBlock_[static_cast<std::size_t>(i)] - x);
      if (!outputPass_) {
        if (steps_.tone >= 1) x = analysisTone_(x);
        analysis_.add(x);
      } else {
        if (steps_.tone >= 1) x = tone_(x);
        outputBlock_[static_cast<std::size_t>(i)] = static_cast<float>(output(x, position_ + i));
      }
    }
    if (outputPass_) {
      after_.add(outputBlock_.data(), count);
      if (!writer_.append(outputBlock_.data(), count)) return CV_ERR_IO;
    }
    position_ += n;
    left -= n;
  }
  if (!outputPass_) {
    if (position_ < frames_) {
      if (done != nullptr) *done = position_;
      return CV_MORE;
    }
    // Progress counts both passes: a take of 1000 frames reports 1000 here and 2000 at the end. An
    // empty take has nothing to output and completes at once.
    analysis_.finish(steps_);
    outputPass_ = true;
    position_ = 0;
    if (done != nullptr) *done = frames_;
    if (frames_ > 0) return CV_MORE;
    complete_ = true;
    return CV_OK;
  }
  if (done != nullptr) *done = frames_ + position_;
  if (position_ != frames_) return CV_MORE;
  complete_ = true;
  return CV_OK;
}

cv_status StudioChain::end(bool keep, cv_loudness* before, cv_loudness* after) {
  // finish takes the opposite of kept, so an unfinished job loses its file even when keep is set,
  // and the caller gets CV_ERR_STATE.
  const bool kept = keep && complete_;
  const bool finished = writer_.isOpen() ? writer_.finish(!kept) : !kept;
  if (before != nullptr) *before = before_.result();
  if (after != nullptr) *after = after_.result();
  if (kept) return finished ? CV_OK : CV_ERR_IO;
  if (keep) return CV_ERR_STATE;
  return CV_OK;
}

}  // namespace cv

struct cv_studio {
  std::unique_ptr<cv::StudioChain> chain;
};

extern "C" {

cv_studio* cv_studio_begin(const char* take_path, const char* isolated_path, const cv_voice_steps* steps,
                           const char* output_path, int64_t* out_frames, cv_status* out_status) {
  try {
    cv_status status = CV_OK;
    cv::VoiceAmounts amounts;
    // Filled by position, so the order has to follow the fields of VoiceAmounts. Null steps are
    // passed on as null and come back as CV_ERR_ARGUMENT.
    if (steps != nullptr)
      amounts = {steps->clean, steps->room,  steps->breaths,  steps->tone,
                 steps->deess, steps->level, steps->compress, steps->speech};
    auto chain =
        cv::StudioChain::begin(take_path, isolated_path, steps != nullptr ? &amounts : nullptr, output_path, status);
    if (out_status != nullptr) *out_status = chain ? CV_OK : status;
    if (!chain) return nullptr;
    if (out_frames != nullptr) *out_frames = chain->frames();
    return new cv_studio{std::move(chain)};
  } catch (...) {
    if (out_status != nullptr) *out_status = CV_ERR_IO;
    return nullptr;
  }
}

cv_status cv_studio_step(cv_studio* job, uint32_t frames, int64_t* out_done) {
  try {
    if (job == nullptr) return CV_ERR_ARGUMENT;
    return job->chain->step(frames, out_done);
  } catch (...) {
    return CV_ERR_IO;
  }
}

// The job is deleted even when the returned status is an error from the chain's end, so the handle
// must not be used after that.
cv_status cv_studio_end(cv_studio* job, bool keep, cv_loudness* before, cv_loudness* after) {
  try {
    if (job == nullptr) return CV_ERR_ARGUMENT;
    const cv_status status = job->chain->end(keep, before, after);
    delete job;
    return status;
  } catch (...) {
    return CV_ERR_IO;
  }
}
}
