/*
 * Keeps the package folders being heard under one cleaned, absolute spelling each, and tells the
 * views when that set changes.
 */
#include "Hearings.hpp"

#include <QDir>
#include <QFileInfo>

namespace Corvane {

Hearings& Hearings::shared() {
  static Hearings hearings;
  return hearings;
}

QString Hearings::key(const QString& package) {
  return package.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(package).absoluteFilePath());
}

void Hearings::setHeard(const QString& package, bool heard) {
  const QString folder = key(package);
  // An empty package names no folder, and repeating the present state must not emit changed.
  if (folder.isEmpty() || heard_.contains(folder) == heard) return;
  if (heard) heard_.insert(folder);
  else heard_.remove(folder);
  Q_EMIT changed();
}

}  // namespace Corvane

#include "moc_Hearings.cpp"
