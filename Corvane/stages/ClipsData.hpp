#pragma once

#include "StudioSetup.hpp"
#include "SceneData.hpp"

#include "VezuveVor/base/EntityID.hpp"

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace Corvane {

class OpenEpisode;

// The clips stage's model over the open episode: the moment selected, whether a clip preview
// plays, and the scene video's model. Made with the first moment selected. Ranking, trimming and
// rendering come with the clips stage.
class ClipsData : public QObject {
  Q_OBJECT
 public:
  ClipsData(std::shared_ptr<OpenEpisode> episode, StudioSetup* setup, std::optional<std::int64_t> number,
            QString movies, std::unique_ptr<SceneData> scene, QObject* parent = nullptr);
  ~ClipsData() override;

  const std::shared_ptr<OpenEpisode>& episode() const { return episode_; }
  StudioSetup* setup() const { return setup_; }
  std::optional<std::int64_t> number() const { return number_; }
  const QString& movies() const { return movies_; }
  SceneData* scene() const { return scene_.get(); }

  const std::optional<VezuveVor::EntityID>& selected() const { return selected_; }
  void setSelected(std::optional<VezuveVor::EntityID> moment);
  bool previewing() const { return previewing_; }
  void startPreview();
  void stopPreview();

 Q_SIGNALS:
  void selectedChanged();
  void previewingChanged();

 private:
  std::shared_ptr<OpenEpisode> episode_;
  QPointer<StudioSetup> setup_;
  std::optional<std::int64_t> number_;
  QString movies_;
  std::unique_ptr<SceneData> scene_;
  std::optional<VezuveVor::EntityID> selected_;
  bool previewing_ = false;
};

}  // namespace Corvane
