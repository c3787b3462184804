/*
 * Keeps the clips stage's selection and preview flag for one episode. Each setter returns early
 * when nothing changes, so a signal means a real change. The episode is shared, the scene owned
 * and the setup only watched.
 */
#include "ClipsData.hpp"

#include "OpenEpisode.hpp"
#include "StudioSetup.hpp"

namespace Corvane {

ClipsData::ClipsData(std::shared_ptr<OpenEpisode> episode, StudioSetup* setup, std::optional<std::int64_t> number,
                     QString movies, std::unique_ptr<SceneData> scene, QObject* parent)
    : QObject(parent),
      episode_(std::move(episode)),
      setup_(setup),
      number_(number),
      movies_(std::move(movies)),
      scene_(std::move(scene)) {
  const auto& moments = episode_->episode().moments;
  // An episode without moments starts with nothing selected.
  if (!moments.empty()) selected_ = moments.front().id;
}

ClipsData::~ClipsData() = default;

void ClipsData::setSelected(std::optional<VezuveVor::EntityID> moment) {
  // Two empty optionals compare equal, so clearing twice signals once.
  if (selected_ == moment) return;
  selected_ = std::move(moment);
  Q_EMIT selectedChanged();
}

void ClipsData::startPreview() {
  if (previewing_) return;
  previewing_ = true;
  Q_EMIT previewingChanged();
}

void ClipsData::stopPreview() {
  if (!previewing_) return;
  previewing_ = false;
  Q_EMIT previewingChanged();
}

}  // namespace Corvane

#include "moc_ClipsData.cpp"
