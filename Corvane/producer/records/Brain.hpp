#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace Corvane {

// What powers the Producer: the local model named in Settings, Claude Code, Codex or the hosted
// service. Stored by its raw value, the case name as written here.
enum class Brain { builtIn, claudeCode, codex, hosted };

namespace Brains {

inline constexpr std::array<Brain, 4> all{Brain::builtIn, Brain::claudeCode, Brain::codex, Brain::hosted};

std::string_view rawValue(Brain brain);
// Exactly one of the four raw values, letter case included; any other text names no brain.
std::optional<Brain> fromRaw(std::string_view raw);
// The name people read wherever a brain is named.
std::string_view name(Brain brain);
// The brain that will answer by its name, or "Not set up" while none is ready.
std::string_view name(std::optional<Brain> answering);
// While no brain is ready: the Producer's state in words, where a brain is chosen (in Settings, or
// on the settings page itself), and what a control that needs the Producer says where it stands.
std::string_view notSetUp();
std::string_view chooseOne(bool onSettings);
std::string_view needed();

}  // namespace Brains

}  // namespace Corvane
