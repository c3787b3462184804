#pragma once

#include "ShaderGraph.hpp"
#include "ShaderGraphSteps.hpp"

#include <QImage>
#include <QQuickFramebufferObject>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QVector4D>
#include <QtQml/qqmlregistration.h>

namespace Corvane {

// A multi-pass shader effect drawn on OpenGL through intermediate textures, some kept from
// frame to frame. `graph` describes it: {vertex, fragment, passes: [{function, scale: f or
// texels: [w, h], state, everyStep}], rate, slots}; `values` are its further arguments
// (numbers, vectors, colours); `image` an image source its passes read at texture 0, read again
// when the appearance changes. The shader fill hands it the time of every tick.
class ShaderGraphFill : public QQuickFramebufferObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariantMap graph READ graphDescription WRITE setGraph NOTIFY graphChanged)
  Q_PROPERTY(QVariantList values READ values WRITE setValues NOTIFY valuesChanged)
  Q_PROPERTY(double time READ time WRITE setTime NOTIFY timeChanged)
  Q_PROPERTY(bool moving READ moving WRITE setMoving NOTIFY movingChanged)
  Q_PROPERTY(double period READ period WRITE setPeriod NOTIFY periodChanged)
  Q_PROPERTY(double pad READ pad WRITE setPad NOTIFY padChanged)
  Q_PROPERTY(double resolution READ resolution WRITE setResolution NOTIFY resolutionChanged)
  Q_PROPERTY(QUrl image READ image WRITE setImage NOTIFY imageChanged)
  Q_PROPERTY(QVector4D pointer READ pointer WRITE setPointer NOTIFY pointerChanged)
  Q_PROPERTY(QVariantList trail READ trail WRITE setTrail NOTIFY pointerChanged)
  // Why the graph is not drawn ("" while it is).
  Q_PROPERTY(QString error READ error NOTIFY errorChanged)

 public:
  explicit ShaderGraphFill(QQuickItem* parent = nullptr);
  Renderer* createRenderer() const override;

  QVariantMap graphDescription() const { return description_; }
  void setGraph(const QVariantMap& description);
  QVariantList values() const { return values_; }
  void setValues(const QVariantList& values);
  double time() const { return time_; }
  void setTime(double time);
  bool moving() const { return moving_; }
  void setMoving(bool moving);
  double period() const { return period_; }
  void setPeriod(double period);
  double pad() const { return pad_; }
  void setPad(double pad);
  double resolution() const { return resolution_; }
  void setResolution(double resolution);
  QUrl image() const { return image_; }
  void setImage(const QUrl& image);
  QVector4D pointer() const { return pointer_; }
  void setPointer(const QVector4D& pointer);
  QVariantList trail() const { return trail_; }
  void setTrail(const QVariantList& trail);
  QString error() const { return error_; }

  // The graph a description names; what is missing takes its default.
  static ShaderGraph graphFrom(const QVariantMap& description);
  static std::vector<ShaderValue> valuesFrom(const QVariantList& values);
  // The frame of the current inputs, or none when the graph is refused.
  std::optional<ShaderGraphFrame> frame() const;
  void reportError(const QString& error);

 Q_SIGNALS:
  void graphChanged();
  void valuesChanged();
  void timeChanged();
  void movingChanged();
  void periodChanged();
  void padChanged();
  void resolutionChanged();
  void pointerChanged();
  void imageChanged();
  void errorChanged();

 protected:
  void componentComplete() override;

 private:
  void refresh();
  void loadImage();
  template <typename T>
  void change(T& field, const T& value, void (ShaderGraphFill::*changed)()) {
    if (field == value) return;
    field = value;
    Q_EMIT(this->*changed)();
    update();
  }
  QVariantMap description_;
  ShaderGraph graph_;
  QVariantList values_;
  double time_ = 0;
  bool moving_ = false;
  double period_ = 1000;
  double pad_ = 0;
  double resolution_ = 1;
  QUrl image_;
  QImage picture_;
  QVector4D pointer_;
  QVariantList trail_;
  QString error_;
};

}  // namespace Corvane
