/*
 * Judges typed e-mail addresses by splitting them at "@" and then at the dots.
 */
#include "Checks.hpp"

#include <QStringList>
#include <QTextBoundaryFinder>

namespace Corvane::Checks {

namespace {

// Counts what a reader sees as characters: a letter with a combining accent is one, though it
// takes two code units.
qsizetype perceivedLength(const QString& text) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype count = 0;
  while (finder.toNextBoundary() > 0) ++count;
  return count;
}

}  // namespace

bool isEmail(const QString& text) {
  const QString trimmed = text.trimmed();
  // Empty parts are kept, so "a@b..c" is caught by its empty label.
  const QStringList parts = trimmed.split(u'@');
  if (parts.size() != 2 || parts[0].isEmpty()) return false;
  for (const QChar c : trimmed)
    if (c.isSpace()) return false;
  const QStringList labels = parts[1].split(u'.');
  if (labels.size() < 2) return false;
  for (const QString& label : labels)
    if (label.isEmpty()) return false;
  return perceivedLength(labels.last()) >= 2;
}

}  // namespace Corvane::Checks
