#pragma once
// One second-order filter section, direct form I, in double precision.

namespace cv {

struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

  static Biquad make(double b0, double b1, double b2, double a1, double a2) {
    Biquad q;
    q.b0 = b0;
    q.b1 = b1;
    q.b2 = b2;
    q.a1 = a1;
    q.a2 = a2;
    return q;
  }

  double operator()(double x) {
    double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }

  void reset() { x1 = x2 = y1 = y2 = 0; }
};

// The two K-weighting stages of ITU-R BS.1770-4 at 48 kHz.
inline Biquad k_weighting_shelf() {
  return Biquad::make(1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585);
}
inline Biquad k_weighting_high_pass() { return Biquad::make(1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621); }

}  // namespace cv
