/*
 * Evaluates the closed-form motion of a damped spring and tells when it has come to rest.
 */
#include "Spring.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Corvane {

double Spring::value(double t) const {
  if (!(t > 0)) return 0;
  const double r = std::max(response, 1e-4);
  const double omega = 2 * std::numbers::pi / r;
  const double zeta = std::max(dampingFraction, 0.0);
  // Close to critical damping the two general formulas divide by almost zero (wd, slow - fast), so
  // the limit has its own form.
  if (std::abs(zeta - 1) < 1e-9) return 1 - (1 + omega * t) * std::exp(-omega * t);
  if (zeta < 1) {
    const double wd = omega * std::sqrt(1 - zeta * zeta);
    return 1 - std::exp(-zeta * omega * t) * (std::cos(wd * t) + zeta * omega / wd * std::sin(wd * t));
  }
  const double root = std::sqrt(zeta * zeta - 1);
  // `fast` is the rate nearer zero, so its term lasts longest; settled() uses its size as the
  // decay.
  const double fast = -omega * (zeta - root);
  const double slow = -omega * (zeta + root);
  // x(t) = 1 + a·e^(fast·t) + b·e^(slow·t), starting at 0 and at rest.
  const double b = fast / (slow - fast);
  const double a = -1 - b;
  return 1 + a * std::exp(fast * t) + b * std::exp(slow * t);
}

bool Spring::settled(double t) const {
  if (!(t > 0)) return false;
  // Beyond the envelope's decay to a thousandth, every later value is as close.
  const double r = std::max(response, 1e-4);
  const double omega = 2 * std::numbers::pi / r;
  const double zeta = std::max(dampingFraction, 0.0);
  const double decay = zeta >= 1 ? omega * (zeta - std::sqrt(zeta * zeta - 1)) : zeta * omega;
  if (decay <= 0) return false;
  // The value alone would also pass while an underdamped spring crosses 1, hence the envelope
  // test. With response 0.5 and damping 1 both hold from about 0.735 s.
  return t * decay > std::log(1000.0) + std::log1p(omega * t) && std::abs(1 - value(t)) < 1e-3;
}

}  // namespace Corvane
