/*
 * Assembles the instruction texts from a shared head, a middle part of their own and a shared
 * closing, one line per entry.
 */
#include "Producer/Instructions.hpp"

#include "Producer/Texts.hpp"

#include <QStringList>
#include <span>

namespace Producer::Instructions {

namespace {

QString joined(std::span<const QStringView> middle) {
  QStringList lines;
  for (QStringView line : texts::instructionsHead) lines << line.toString();
  for (QStringView line : middle) lines << line.toString();
  for (QStringView line : texts::instructionsClosing) lines << line.toString();
  return lines.join(u'\n');
}

}  // namespace

const QString& ostrelProducer() {
  // Built on the first call and then kept, so the returned reference stays valid for callers; the
  // two functions below work the same way.
  static const QString text = joined(texts::instructionsOstrelMiddle);
  return text;
}

const QString& producer() {
  static const QString text = joined(texts::instructionsProducerMiddle);
  return text;
}

const QString& builtIn() {
  static const QString text = joined(texts::instructionsBuiltInMiddle);
  return text;
}

QString place(const QString& where) { return texts::placeOpen.toString() + where + texts::placeClose.toString(); }

}  // namespace Producer::Instructions
