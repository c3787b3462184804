#pragma once

#include <QMetaObject>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQuickItem;
class QQuickWindow;

namespace Corvane {

// Whether an item's window has shown its first frame, attached to any item as
// `WindowFrames.firstShown`. Views that keep a part in a texture of its own (`layer.enabled`)
// turn it on from then: the first frame draws that part straight into the window, sooner than
// into a texture and the texture into the window, and the frames after show it from the
// texture. Once true for a window, it stays true for every item in it, those made later
// included. An attachee that is not an item is taken as shown.
class WindowFrames : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("WindowFrames is attached to items")
  QML_ATTACHED(WindowFrames)
  Q_PROPERTY(bool firstShown READ firstShown NOTIFY firstShownChanged)

 public:
  explicit WindowFrames(QObject* attachee);
  static WindowFrames* qmlAttachedProperties(QObject* attachee) { return new WindowFrames(attachee); }

  bool firstShown() const { return firstShown_; }
  // Whether `window` has shown a frame (heard on its thread, after the render thread swapped it).
  static bool shownIn(const QQuickWindow* window);

 Q_SIGNALS:
  void firstShownChanged();

 private:
  void follow(QQuickWindow* window);
  void setShown();
  QMetaObject::Connection swapped_;
  bool firstShown_ = false;
};

}  // namespace Corvane
