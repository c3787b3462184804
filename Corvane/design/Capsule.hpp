#pragma once

namespace Corvane {

// The fully rounded shape of pills: whether a point of a w × h rectangle lies in its capsule.
namespace Capsule {

bool contains(double x, double y, double w, double h);

}  // namespace Capsule

}  // namespace Corvane
