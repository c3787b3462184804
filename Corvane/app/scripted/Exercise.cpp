/*
 * Turns each frame's time into one gesture on the canvas: the time since the first step, modulo
 * ten seconds, picks the phase, and a change of phase ends a held drag first.
 */
#include "Exercise.hpp"

#include "VezuveVor/document/Track.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Corvane {

void Exercise::letGo() {
  if (holding_ && canvas_) canvas_->release();
  holding_.reset();
}

void Exercise::step(double timestamp, double targetTimestamp) {
  if (!canvas_) return;
  const double t = targetTimestamp;
  if (!began_) began_ = t;
  const double c = std::fmod(t - *began_, 10.0);
  const long long phase = c < 4 ? 0 : c < 5.5 ? 1 : c < 8.5 ? 2 : 3;
  static const QString labels[] = {QStringLiteral("drag"), QStringLiteral("zoom"), QStringLiteral("scroll"),
                                   QStringLiteral("zoom")};
  part_ = labels[phase];
  if (phase != lastPhase_) {
    letGo();
    dragIndex_ = -1;
    lastPhase_ = phase;
  }
  // A link faster than 240 frames a second moves as one of 240 does.
  const double rate = 1.0 / std::max(targetTimestamp - timestamp, 1.0 / 240.0);
  switch (phase) {
    case 0: {
      // Two drags of 2 s each: c = 2.5 gives index 1, so the first hold is released and a block is
      // pressed anew.
      const long long index = static_cast<long long>(c * 0.5);
      if (index != dragIndex_) {
        letGo();
        holding_ = canvas_->blockInView(VezuveVor::Track::Kind::voice);
        if (holding_) canvas_->press(*holding_);
        dragIndex_ = index;
      }
      // One sine period per drag: 300 to the right at 0.5 s, back at 1 s, 300 to the left at 1.5
      // s.
      if (holding_)
        canvas_->move({holding_->x() + 300 * std::sin(std::numbers::pi * (c - 2.0 * double(index))), holding_->y()});
      break;
    }
    case 1:
      // Each frame multiplies the scale by a small factor; over the 1.5 s the exponents add up to
      // about ln 10, whatever the frame rate.
      canvas_->zoom(std::exp(zoomSpeed * std::sin(std::numbers::pi * (c - 4) / 1.5) / rate));
      break;
    case 2:
      canvas_->scroll(1400 * std::sin(2 * std::numbers::pi * (c - 5.5) / 3) / rate);
      break;
    default:
      canvas_->zoom(std::exp(-zoomSpeed * std::sin(std::numbers::pi * (c - 8.5) / 1.5) / rate));
      break;
  }
}

}  // namespace Corvane
