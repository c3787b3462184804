#pragma once

#include <QObject>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

namespace Corvane {

// The window system's own move and resize of the window, begun by a press in the window's title
// strip or on one of its edges, and only while that press is still held: a press the window gets
// to after the button was let go (it was busy) begins nothing, where the window system would
// otherwise take the pointer and move the window until the next click. On X11 the X server says
// whether the primary button is held; elsewhere the window system refuses a press that has ended.
class WindowGrip : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  using QObject::QObject;

  // Whether a move or resize was begun.
  Q_INVOKABLE static bool move(QWindow* window);
  Q_INVOKABLE static bool resize(QWindow* window, int edges);
  // Whether the pointer's primary button is held now, as the window system knows it.
  static bool held(const QWindow* window);
};

}  // namespace Corvane
