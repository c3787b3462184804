#pragma once

namespace Corvane {

// The two looks of the application; every colour set has a value for each.
enum class Appearance { light, dark };

}  // namespace Corvane
