#pragma once
// The isolation job: drives an isolation unit offline over a lead-in, the take and a tail
// of silence, and trims the output so that it lines up frame for frame with the take.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "takes/CafWriter.hpp"
#include "cv_core.h"
#include "voice/IsolationUnit.hpp"
#include "voice/MonoReader.hpp"

namespace cv {

struct IsolateClock {
  std::function<std::uint64_t()> nanoseconds;  // monotonic
  std::function<void(int milliseconds)> sleep;
  static IsolateClock system();
};

class IsolateJob {
 public:
  static constexpr std::int64_t kBlock = 4096;
  static constexpr std::int64_t kTail = 24000;
  static constexpr std::int64_t kOpening = 20 * 48000;  // of the take, in the lead-in

  static std::unique_ptr<IsolateJob> begin(const char* take, const char* output, std::unique_ptr<IsolationUnit> unit,
                                           IsolateClock clock, cv_status& status);
  ~IsolateJob();

  cv_status step(std::uint32_t budget, std::int64_t* done);
  cv_status end(bool keep);

  std::int64_t frames() const { return frames_; }
  std::uint32_t restarts() const { return restarts_; }
  std::int64_t unitLatency() const { return unitLatency_; }
  std::int64_t delay() const { return delay_; }
  const std::vector<float>& prelude() const { return prelude_; }
  std::int64_t probeStart() const { return probeStart_; }

 private:
  IsolateJob() = default;
  bool readLatency(std::int64_t& frames);
  void beginPass(std::int64_t latency);
  cv_status pull();
  // Where the take's loudest second starts (the probe) and its quietest.
  bool loudestAndQuietest(std::int64_t& start, std::int64_t& quietest);
  std::int64_t measureDelay() const;
  static void feed(void* context, float* destination, std::uint32_t frames);

  MonoReader reader_;
  CafWriter writer_;
  std::unique_ptr<IsolationUnit> unit_;
  IsolateClock clock_;
  std::int64_t frames_ = 0;
  std::int64_t unitLatency_ = 0;
  std::int64_t passLength_ = 0;
  std::vector<float> prelude_;
  std::int64_t preludeLength_ = 0;
  std::int64_t fed_ = 0;
  std::int64_t position_ = 0;
  bool done_ = false;
  std::uint32_t restarts_ = 0;
  bool warmed_ = false;
  std::uint64_t started_ = 0;
  std::int64_t warmBlocks_ = 0;
  std::int64_t progress_ = 0;
  std::int64_t probeStart_ = 0;
  std::vector<float> probe_;
  std::vector<float> capture_;
  std::vector<float> inputBlock_ = std::vector<float>(kBlock, 0.0f);
  std::int64_t blockBase_ = 0;
  std::int64_t blockFrames_ = kBlock;
  bool starved_ = false;
  std::vector<float> outputBlock_ = std::vector<float>(kBlock, 0.0f);
  std::int64_t delay_ = 0;
};

// The lead-in's samples: the probe, then the first quarter second of the take mirrored
// back to just before its first frame (shorter takes mirrored back and forth).
std::vector<float> isolation_prelude(const std::vector<float>& probe, const std::vector<float>& head);

}  // namespace cv
