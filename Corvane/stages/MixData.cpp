/*
 * Reads and edits the episode's loudness target, falling back to the standard sound when the
 * episode has none.
 */
#include "MixData.hpp"

#include "OpenEpisode.hpp"

namespace Corvane {

MixData::MixData(std::shared_ptr<OpenEpisode> episode, QObject* parent)
    : QObject(parent), episode_(std::move(episode)) {}

MixData::~MixData() = default;

std::optional<int> MixData::target() const {
  const auto& sound = episode_->episode().sound.value_or(VezuveVor::StudioSound::standard());
  if (!sound.loudness) return std::nullopt;
  return sound.target;
}

void MixData::finish(int target) {
  auto sound = episode_->episode().sound.value_or(VezuveVor::StudioSound::standard());
  sound.loudness = true;
  sound.target = target;
  // An episode without a sound never equals one, so finishing it to the standard target still
  // applies an edit.
  if (episode_->episode().sound == sound) return;
  (void)episode_->apply(VezuveVor::Edit::setSound(sound), Change::sound);
}

}  // namespace Corvane
