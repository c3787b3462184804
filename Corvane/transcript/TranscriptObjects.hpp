#pragma once

#include "Appearance.hpp"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QTextFormat>
#include <QTextObjectInterface>

namespace Corvane {

// The inline objects of the transcript text, drawn in the colours of one appearance: glyphs (a
// speaker's dot, the caption's symbol) and pills (a rounded label with a small symbol, faint
// when what it stands for is cut). Each takes one object character; the document's layout asks
// for its size and has it draw itself into the character's frame. Main thread.
class TranscriptObjects : public QObject, public QTextObjectInterface {
  Q_OBJECT
  Q_INTERFACES(QTextObjectInterface)
 public:
  enum Type { pill = QTextFormat::UserObject + 1, glyph = QTextFormat::UserObject + 2 };
  enum Property {
    label = QTextFormat::UserProperty + 1,  // pill text
    icon,                                   // icon id ("sf:lungs"); empty for a dot
    fill,                                   // colour set of the pill's body
    tint,                                   // colour set of the symbol and the text (and the dot)
    faint,                                  // drawn at 45 % opacity
    side,                                   // a glyph's size in points
  };
  // Space kept after a glyph before the text that follows it.
  static constexpr double glyphGap = 8;
  static constexpr double pillHeight = 18;

  TranscriptObjects(Appearance appearance, QObject* parent);

  // The format of one pill and one glyph.
  static QTextCharFormat pillFormat(const QString& text, const QString& iconId, const QString& fillSet,
                                    const QString& tintSet, bool isFaint);
  static QTextCharFormat dotFormat(const QString& colorSet);
  static QTextCharFormat symbolFormat(const QString& iconId, double size, const QString& colorSet);
  // A pill's width: its label in the caption font, rounded up, and 27 points of margins and icon.
  static double pillWidth(const QString& text);

  QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
  void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                  const QTextFormat& format) override;

 private:
  QColor color(const QString& set) const;
  // The icon at `points` in a colour, for the painter's device scale; none for an unknown id.
  const QImage* iconImage(const QString& id, double points, const QColor& colour, int weight, double scale);

  Appearance appearance_;
  QHash<QString, QImage> icons_;
};

}  // namespace Corvane
