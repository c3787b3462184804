/*
 * Maps a sound error code to its fixed sentence in EpisodeTexts through one switch.
 */
#include "AudioMessage.hpp"

#include "EpisodeTexts.hpp"

namespace Corvane {

QString audioMessage(AudioCore::AudioError error) {
  switch (error) {
    case AudioCore::AudioError::io:
      return EpisodeTexts::audioIo;
    case AudioCore::AudioError::format:
      return EpisodeTexts::audioFormat;
    case AudioCore::AudioError::device:
      return EpisodeTexts::audioDevice;
    case AudioCore::AudioError::argument:
      return EpisodeTexts::audioArgument;
    case AudioCore::AudioError::state:
      return EpisodeTexts::audioState;
    case AudioCore::AudioError::permission:
      return EpisodeTexts::audioPermission;
  }
  // A value that matches no case above ends here and gets the general sentence, so the text is
  // never empty.
  return EpisodeTexts::audioArgument;
}

}  // namespace Corvane
