#pragma once

#include <QFont>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace Corvane {

// The named text styles for views: the font (with kerning and text case) and the exact line
// height of each, by name ("textBody", "textCaption", ...).
class TypeScale : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  explicit TypeScale(QObject* parent = nullptr);

  Q_INVOKABLE QFont font(const QString& style) const;
  // 0 when the style leaves the font's own line height.
  Q_INVOKABLE qreal lineHeight(const QString& style) const;
  Q_INVOKABLE QStringList names() const;

  // Makes every style's font ready on the calling thread: the font engines, which Qt keeps per
  // thread, and their glyphs of a line of Latin text. Made on the main thread before the window
  // loads, the window's texts lay out with them at once.
  static void prepareFonts();
};

}  // namespace Corvane
