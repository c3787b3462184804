#pragma once
// Offline rendering of an arrangement from a source set (export, mix reading).
#include <cstdint>
#include <memory>

#include "AudioCore/Arrangement.hpp"
#include "AudioCore/Handle.hpp"
#include "AudioCore/Sources.hpp"
#include "cv_render.h"

namespace AudioCore {

class Renderer {
 public:
  Renderer(std::shared_ptr<Sources> sources, const Arrangement& arrangement);

  // `frames` stereo frames from timeline frame `from`; returns the read errors so far.
  std::int64_t render(std::int64_t from, std::int64_t frames, float* out);
  void render(std::int64_t from, std::int64_t frames, std::int64_t block, float* out);

  cv_renderer* raw() const { return raw_.get(); }
  std::shared_ptr<Sources> sources;

 private:
  Handle<cv_renderer, &cv_renderer_destroy> raw_;
};

}  // namespace AudioCore
