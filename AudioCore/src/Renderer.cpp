/*
 * Renders an arrangement over a shared set of sources into a caller's buffer, either in one call
 * or with a given block size.
 */
#include "AudioCore/Renderer.hpp"

namespace AudioCore {

namespace {
cv_renderer* make(const std::shared_ptr<Sources>& sources, const Arrangement& arrangement) {
  const cv_arrangement flat = arrangement.flat();
  return required(cv_renderer_create(required(sources.get())->raw(), &flat));
}
}  // namespace

Renderer::Renderer(std::shared_ptr<Sources> set, const Arrangement& arrangement)
    : sources(std::move(set)), raw_(make(sources, arrangement)) {}

std::int64_t Renderer::render(std::int64_t from, std::int64_t frames, float* out) {
  return cv_renderer_render(raw(), from, toU32(frames), out);
}

void Renderer::render(std::int64_t from, std::int64_t frames, std::int64_t block, float* out) {
  cv_renderer_render_blocks(raw(), from, toU32(frames), toU32(block), out);
}

}  // namespace AudioCore
