/*
 * Gives the user's sentence for a player error; a value outside the enum gives an empty string.
 */
#include "PlayerError.hpp"

#include "EpisodeTexts.hpp"

namespace Corvane {

QString message(PlayerError error) {
  switch (error) {
    case PlayerError::noOutput:
      return EpisodeTexts::noOutput;
    case PlayerError::unreadable:
      return EpisodeTexts::unreadable;
  }
  return {};
}

}  // namespace Corvane
