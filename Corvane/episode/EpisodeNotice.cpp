/*
 * Picks the sentence for a notice; OpenEpisode::noticeText calls it only when one is set.
 */
#include "EpisodeNotice.hpp"

#include "EpisodeTexts.hpp"

namespace Corvane {

QString message(EpisodeNotice notice) {
  switch (notice) {
    case EpisodeNotice::recordingRecovered:
      return EpisodeTexts::recordingRecovered;
    case EpisodeNotice::recordingUnreadable:
      return EpisodeTexts::recordingUnreadable;
    case EpisodeNotice::recordingNotAdded:
      return EpisodeTexts::recordingNotAdded;
    case EpisodeNotice::notSaved:
      return EpisodeTexts::notSaved;
  }
  // A value outside the four cases gives a null QString.
  return {};
}

}  // namespace Corvane
