#pragma once

namespace Corvane {

// What powers the Producer: the on-device model, Claude Code, Codex or the hosted service.
enum class Brain { builtIn, claudeCode, codex, hosted };

}  // namespace Corvane
