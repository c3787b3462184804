#pragma once

namespace Corvane {

// What the prompter shows of a part: its talking points or its full script.
enum class PromptMode { points, script };

}  // namespace Corvane
