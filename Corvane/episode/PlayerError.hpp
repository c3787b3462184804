#pragma once

#include <QString>

namespace Corvane {

// Why the player can't play: no output engine, or a sound to audition that can't be opened.
enum class PlayerError { noOutput, unreadable };

QString message(PlayerError error);

}  // namespace Corvane
