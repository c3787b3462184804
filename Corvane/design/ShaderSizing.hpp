#pragma once

namespace Corvane {

// The size a shader fill renders at: its frame reduced by the resolution and snapped to whole
// device pixels.
struct ShaderSizing {
  double width = 0;   // reduced width in points
  double height = 0;  // reduced height in points
  double px = 1;      // points per shaded pixel
  double k = 1;       // the resolution factor
  int pixelWidth = 1;
  int pixelHeight = 1;

  // W × H the fill's frame in points; scale below 1 counts as 1; resolution is clamped to
  // 0.25 … 1.
  static ShaderSizing of(double W, double H, double displayScale, double resolution);
  // A length in points as whole device pixels: rounded when within a thousandth, else up; at
  // least 1.
  static int snap(double length, double scale);
};

}  // namespace Corvane
