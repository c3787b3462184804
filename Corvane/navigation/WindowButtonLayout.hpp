#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace Corvane {

// Which of the window's own buttons the studio draws, and on which side, as the desktop's button
// layout says: GNOME's `button-layout` ("appmenu:minimize,maximize,close": the buttons before the
// colon on the left, those after it on the right). The buttons go on the side that holds
// "close" (else the side that holds any of the three), in the layout's order; anything the
// layout cannot tell gives the usual Linux layout: minimise, maximise and close on the right.
struct WindowButtonLayout {
  enum class Button { close, minimise, maximise };

  bool right = true;
  // From the window's corner inwards.
  QList<Button> buttons{Button::close, Button::maximise, Button::minimise};

  static WindowButtonLayout parse(const QString& layout);
  // The desktop's own: GNOME's setting on a desktop of the GNOME family whose schema is
  // installed, else the usual layout.
  static WindowButtonLayout desktop();

  // "close", "minimise", "maximise", from the corner inwards.
  QStringList names() const;
  bool operator==(const WindowButtonLayout&) const = default;
};

}  // namespace Corvane
