/*
 * Turns a frame into the step times to simulate and the uniforms its draws read. A graph without
 * state gets one step at the frame's time. A moving one counts whole steps on an unwrapped clock
 * and remembers the last one run, while a still one is rebuilt from cleared textures and then
 * cached by its inputs. These two modes each reset the other's record, so switching between them
 * starts afresh.
 */
#include "ShaderGraphSteps.hpp"

#include <algorithm>
#include <cmath>

namespace Corvane {

namespace {

// Stays within 0 … p for negative x too: wrap(-0.25, 10) gives 9.75, where std::fmod would give
// -0.25.
double wrap(double x, double p) { return x - p * std::floor(x / p); }

QVector4D slotOf(const ShaderValue& value) {
  struct Visitor {
    QVector4D operator()(float x) const { return {x, 0, 0, 0}; }
    QVector4D operator()(const QVector2D& v) const { return {v.x(), v.y(), 0, 0}; }
    QVector4D operator()(const QVector3D& v) const { return {v.x(), v.y(), v.z(), 0}; }
    QVector4D operator()(const QVector4D& v) const { return v; }
    QVector4D operator()(const QColor& c) const {
      const QColor rgb = c.toRgb();
      return {float(rgb.redF()), float(rgb.greenF()), float(rgb.blueF()), float(rgb.alphaF())};
    }
  };
  return std::visit(Visitor{}, value);
}

}  // namespace

void ShaderGraphSteps::restart() {
  done_.reset();
  still_.reset();
}

std::vector<double> ShaderGraphSteps::plan(const ShaderGraphFrame& frame, bool& cleared) {
  const ShaderGraph& graph = frame.graph;
  if (!graph.stateful()) {
    still_.reset();
    return {frame.time};
  }
  const double dt = graph.rate > 1 ? 1 / graph.rate : 1.0;
  const double P = std::max(frame.period, 1e-6);
  if (frame.moving) {
    still_.reset();
    if (!done_ || cleared)
      clock_ = frame.time;
    else {
      // A negative step means the time wrapped at the period: from 9.9 to 0.1 with P = 10 the
      // clock advances by 0.2.
      const double step = frame.time - lastTime_;
      clock_ += step < 0 ? step + P : step;
    }
    lastTime_ = frame.time;
    const auto h = static_cast<long long>(std::floor(graph.rate * clock_));
    long long n;
    // A fresh start replays at most warmUp steps. Otherwise a late frame runs only the latest
    // catchUp and skips the rest: with 100 done and h = 120 it runs 113 … 120.
    if (!done_ || *done_ > h || cleared) {
      cleared = true;
      n = std::max(h - warmUp, 0LL);
    } else
      n = std::max(*done_, h - catchUp);
    done_ = h;
    std::vector<double> steps;
    for (long long i = n + 1; i <= h; ++i) steps.push_back(wrap(double(i) * dt, P));
    return steps;
  }
  done_.reset();
  // A still frame: rebuilt from cleared textures once, then shown from the cached result
  // until its time, size or any uniform changes.
  Still key{frame.time, uniforms(frame, graph.texels(frame.size.width(), frame.size.height(), frame.px))};
  if (!cleared && still_ == key) return {};
  still_ = std::move(key);
  cleared = true;
  const double e = std::round(graph.rate * frame.time);
  // At 60 steps a second a time of 0.05 counts 3 steps, at about 0.017, 0.033 and 0.05, so the
  // last falls on the frame's own time.
  const auto count = static_cast<long long>(std::clamp(e, 1.0, double(warmUp)));
  std::vector<double> steps;
  for (long long k = count - 1; k >= 0; --k) steps.push_back(wrap(frame.time - double(k) * dt, P));
  return steps;
}

std::vector<QVector4D> ShaderGraphSteps::uniforms(const ShaderGraphFrame& frame, const std::vector<QSize>& texels) {
  std::vector<QVector4D> uniformSlots(std::size_t(std::max(frame.graph.uniformSlots, 0)));
  auto put = [&](std::size_t i, QVector4D v) {
    if (i < uniformSlots.size()) uniformSlots[i] = v;
  };
  const float W = float(frame.size.width()), H = float(frame.size.height());
  put(0, {W, H, float(frame.time), float(frame.px)});
  put(1, {float(frame.pad), float(frame.k), float(std::max(frame.image.width(), 0)),
          float(std::max(frame.image.height(), 0))});
  put(2, {0, 0, float(frame.px), float(frame.px)});
  put(4, frame.touch.at);
  for (std::size_t m = 0; m < PointerTrail::mostMarks; ++m) put(5 + m, frame.touch.mark(m));
  for (std::size_t i = 0; i < texels.size() && i < ShaderGraph::mostPasses; ++i) {
    // Two passes share a slot, xy then zw: pass 3 goes into the zw of slot 38.
    const std::size_t slot = 37 + i / 2;
    if (slot >= uniformSlots.size()) break;
    if (i % 2 == 0) {
      uniformSlots[slot].setX(float(texels[i].width()));
      uniformSlots[slot].setY(float(texels[i].height()));
    } else {
      uniformSlots[slot].setZ(float(texels[i].width()));
      uniformSlots[slot].setW(float(texels[i].height()));
    }
  }
  for (std::size_t v = 0; v < frame.values.size(); ++v)
    put(std::size_t(ShaderGraph::firstValueSlot) + v, slotOf(frame.values[v]));
  return uniformSlots;
}

// Overwrites the vector in place, so afterwards it no longer holds the final draw's values. `pass`
// must be a valid index into the graph's passes.
void ShaderGraphSteps::forPass(std::vector<QVector4D>& uniformSlots, const ShaderGraphFrame& frame, std::size_t pass,
                               const QSize& texture, double t) {
  if (uniformSlots.size() < 3) return;
  uniformSlots[0].setZ(float(t));
  // A pass of fixed size gets a scale of 1, the others points per texel: 200 points over 100
  // texels give 2.
  const bool fixed = std::holds_alternative<QSize>(frame.graph.passes[pass].size);
  uniformSlots[2] = fixed ? QVector4D(0, 0, 1, 1)
                          : QVector4D(0, 0, float(frame.size.width() / texture.width()),
                                      float(frame.size.height() / texture.height()));
}

}  // namespace Corvane
