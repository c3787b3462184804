#pragma once

namespace Tandry {

enum class ConsentState { granted, denied };

}  // namespace Tandry
