#pragma once

#include "Tandro/Transit/SealedValueConsole.hpp"
#include "Tandry/Console/ConsoleRecorder.hpp"

#include <memory>

namespace Tandro {

// The debug console's recorder as field encryption tells it of sealed values: its epoch, whether it
// keeps them, and the plain text of one (kept by the recorder's rules: in memory only, this epoch).
std::shared_ptr<SealedValueConsole> sealedConsoleOf(std::shared_ptr<Tandry::ConsoleRecorder> recorder);

}  // namespace Tandro
