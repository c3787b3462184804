#pragma once
// Ownership of the engine's meter, limiter, decoder and writer handles inside this module.
#include <memory>

#include "cv_files.h"
#include "cv_limiter.h"
#include "StudioAudio/Loudness.hpp"

namespace StudioAudio {

struct MeterDelete {
  void operator()(cv_meter* m) const { cv_meter_destroy(m); }
};
struct LimiterDelete {
  void operator()(cv_limiter* l) const { cv_limiter_destroy(l); }
};
struct DecoderDelete {
  void operator()(cv_decoder* d) const { cv_decoder_close(d); }
};
// Closing finishes the file; a writer dropped without an explicit close has failed already.
struct WriterDelete {
  void operator()(cv_writer* w) const { (void)cv_writer_close(w); }
};

using MeterHandle = std::unique_ptr<cv_meter, MeterDelete>;
using LimiterHandle = std::unique_ptr<cv_limiter, LimiterDelete>;
using DecoderHandle = std::unique_ptr<cv_decoder, DecoderDelete>;
using WriterHandle = std::unique_ptr<cv_writer, WriterDelete>;

inline Loudness resultOf(const cv_meter* meter) {
  Loudness out{};
  cv_meter_result(meter, &out);
  return out;
}

}  // namespace StudioAudio
