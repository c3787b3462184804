#pragma once

namespace Corvane {

// The tabs of the plan stage.
enum class PlanTab { research, script };

}  // namespace Corvane
