#pragma once

namespace Corvane {

// A unit mass on a spring of stiffness (2π/response)² with damping 4π·dampingFraction/response,
// moving from 0 to 1 from rest.
struct Spring {
  double response = 0.5;
  double dampingFraction = 1.0;

  // The fraction of the way covered after t seconds (0 before the start).
  double value(double t) const;
  // Whether the motion has come to rest within a thousandth of the way by t.
  bool settled(double t) const;
};

}  // namespace Corvane
