/*
 * Turns a free-form name into one fit for a file: unsuitable characters become spaces, the words
 * are rejoined with single spaces, and the result is cut to length and trimmed.
 */
#include "ClipFileName.hpp"

#include <QStringList>
#include <QTextBoundaryFinder>

namespace Corvane::ClipRender {

QString fileName(const QString& name) {
  QString text = name;
  for (QChar& c : text)
    if (c == u'/' || c == u':' || c == u'\\' || c.category() == QChar::Other_Control) c = u' ';
  QStringList pieces;
  QString piece;
  for (const QChar c : text) {
    if (c.isSpace()) {
      if (!piece.isEmpty()) pieces << std::exchange(piece, QString());
    } else {
      piece += c;
    }
  }
  if (!piece.isEmpty()) pieces << piece;
  text = pieces.join(u' ');
  // The first 80 characters as people count them.
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
  int kept = 0;
  qsizetype end = text.size();
  while (graphemes.toNextBoundary() != -1) {
    if (++kept == 80) {
      end = graphemes.position();
      break;
    }
  }
  text.truncate(end);
  const auto trimmed = [](QChar c) { return c == u' ' || c == u'\t' || c == u'.'; };
  // Trimming follows the cut because the cut can land right after a space or full stop. For a name
  // such as "..." the two ends meet and the result is empty.
  qsizetype from = 0, to = text.size();
  while (from < to && trimmed(text[from])) ++from;
  while (to > from && trimmed(text[to - 1])) --to;
  return text.mid(from, to - from);
}

}  // namespace Corvane::ClipRender
