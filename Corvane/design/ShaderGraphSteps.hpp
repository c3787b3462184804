#pragma once

#include "PointerTrail.hpp"
#include "ShaderGraph.hpp"

#include <QImage>
#include <QSizeF>
#include <optional>
#include <vector>

namespace Corvane {

// One frame of a multi-pass effect, handed to its renderer at every tick.
struct ShaderGraphFrame {
  ShaderGraph graph;
  std::vector<ShaderValue> values;  // already resolved for the appearance
  double period = 1;
  double time = 0;
  bool moving = false;
  ShaderPointer touch;
  QSizeF size;  // W × H in points
  double px = 1;
  double k = 1;
  double pad = 0;
  QSize pixels;    // the drawable in device pixels
  QSize image;     // the image's size, empty without one
  QImage picture;  // the image itself (RGBA, premultiplied), null without one
};

// The simulation bookkeeping of one multi-pass view: which textures of a pair are current, the
// steps a frame runs and the uniform uniformSlots every draw receives. The GPU work is its renderer's.
class ShaderGraphSteps {
 public:
  static constexpr int warmUp = 600;
  static constexpr int catchUp = 8;

  // The step times of a frame. `cleared` is set when the textures must start from transparent
  // black; a still frame already drawn for the same inputs gives no steps (the cached result
  // is shown again).
  std::vector<double> plan(const ShaderGraphFrame& frame, bool& cleared);
  // New textures were made (the sizes changed): the simulation starts again.
  void restart();
  std::optional<long long> done() const { return done_; }
  double clock() const { return clock_; }

  // The uniform uniformSlots of a frame; uniformSlots 0 … 2 as for the final draw.
  static std::vector<QVector4D> uniforms(const ShaderGraphFrame& frame, const std::vector<QSize>& texels);
  // Slot 0's time and slot 2 for pass `pass` at step time t.
  static void forPass(std::vector<QVector4D>& uniformSlots, const ShaderGraphFrame& frame, std::size_t pass,
                      const QSize& texture, double t);

 private:
  std::optional<long long> done_;
  double clock_ = 0;
  double lastTime_ = 0;
  // What the cached still frame was drawn for.
  struct Still {
    double time;
    std::vector<QVector4D> uniforms;
    bool operator==(const Still&) const = default;
  };
  std::optional<Still> still_;
};

}  // namespace Corvane
