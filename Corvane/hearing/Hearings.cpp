/*
 * Keeps the sets of package folders being heard and signals views only when a folder's combined
 * answer turns, as membership of either set makes it heard.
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

void Hearings::setHeard(const QString& package, bool heard) { set(heard_, package, heard); }

void Hearings::setTakesHeard(const QString& package, bool heard) { set(takes_, package, heard); }

void Hearings::set(QSet<QString>& in, const QString& package, bool heard) {
  const QString folder = key(package);
  if (folder.isEmpty() || in.contains(folder) == heard) return;
  // If takes_ already holds the folder, adding it to heard_ changes nothing visible, so no signal
  // follows.
  const bool was = this->heard(folder);
  if (heard) in.insert(folder);
  else in.remove(folder);
  if (this->heard(folder) != was) Q_EMIT changed();
}

}  // namespace Corvane

#include "moc_Hearings.cpp"
