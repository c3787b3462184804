#pragma once

namespace Corvane {

// The tabs of the clips stage.
enum class ClipsTab { moments, scene };

}  // namespace Corvane
