// The engine's own voice-isolation unit: the spectral suppressor behind the unit interface.
#include <vector>

#include "voice/IsolationUnit.hpp"
#include "voice/SpectralSuppressor.hpp"

namespace cv {
namespace {

// The suppressor carries its state from one render to the next and the sample time is ignored, so
// blocks have to arrive in stream order.
class SpectralIsolator final : public IsolationUnit {
 public:
  bool latency(double& seconds) override {
    seconds = static_cast<double>(SpectralSuppressor::kLatency) / 48000.0;
    return true;
  }
  bool fixedLatency() const override { return true; }
  bool render(double, std::uint32_t frames, float* output, Pull pull, void* context) override {
    // Has to come before the pull, which writes straight into this buffer.
    if (input_.size() < frames) input_.resize(frames);
    pull(context, input_.data(), frames);
    // Gives one sample out per sample in, late by the latency reported above.
    suppressor_.process(input_.data(), output, frames);
    return true;
  }

 private:
  SpectralSuppressor suppressor_;
  std::vector<float> input_;
};

}  // namespace

std::unique_ptr<IsolationUnit> make_spectral_isolator() { return std::make_unique<SpectralIsolator>(); }

}  // namespace cv
