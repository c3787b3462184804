#pragma once

#include "ClipLayout.hpp"
#include "ClipRender.hpp"
#include "SceneData.hpp"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace Corvane {

// The phone preview's picture: the vertical frame the scene video will have, drawn at its full
// 1080 x 1920 by the clip renderer's own layers (the still of ClipBase, the caption column of
// ClipColumn, the bars and the rail as the frame writer lays them) and scaled to the item, inside
// a rounded phone outline. The still is drawn again only when what stands behind changes, the
// column only when the shown words or their lit count change. Main thread.
class ScenePhone : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(Corvane::SceneData* scene READ scene WRITE setScene NOTIFY sceneChanged)
  Q_PROPERTY(QColor outline READ outline WRITE setOutline NOTIFY outlineChanged)
  Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY radiusChanged)
  Q_PROPERTY(int columnDraws READ columnDraws NOTIFY columnDrawsChanged)
 public:
  explicit ScenePhone(QQuickItem* parent = nullptr);

  SceneData* scene() const { return scene_; }
  void setScene(SceneData* scene);
  QColor outline() const { return outline_; }
  void setOutline(QColor colour);
  double radius() const { return radius_; }
  void setRadius(double radius);
  // How often the caption column was drawn (the benchmark and the tests read it).
  int columnDraws() const { return columnDraws_; }

  // The full-size frame as it stands now.
  QImage frame();
  // Writes the full-size frame to a file (the screen tests compare it with the video's first frame).
  Q_INVOKABLE bool saveFrame(const QString& file);
  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void sceneChanged();
  void outlineChanged();
  void radiusChanged();
  void columnDrawsChanged();

 private:
  struct StillKey {
    int behind = 0;
    qint64 art = 0;
    qint64 photo = 0;
    qint64 artwork = 0;
    int palette = 0;
    int font = 0;
    QString title, show, number;
    double scale = 1;
    bool operator==(const StillKey&) const = default;
  };
  struct ColumnKey {
    std::optional<std::vector<std::string>> words;
    std::size_t lit = 0;
    double scale = 1;
    int palette = 0;
    int font = 0;
    bool operator==(const ColumnKey&) const = default;
  };

  ClipLayout layout_{VezuveVor::Moment::Size::vertical};
  QPointer<SceneData> scene_;
  QColor outline_ = Qt::transparent;
  double radius_ = 26;
  // The stage's look, read again only when the scene changes (it decodes the cover's pictures).
  std::optional<ClipRender::Look> look_;
  QImage frame_;
  std::optional<StillKey> stillKey_;
  QImage still_;
  std::optional<ColumnKey> columnKey_;
  QImage column_;
  int columnDraws_ = 0;
};

}  // namespace Corvane
