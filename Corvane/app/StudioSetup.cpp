/*
 * Keeps the shows and the current identity as a pair that setShows replaces together, signalling
 * only when one of them differs; show() looks the current one up afresh at each call.
 */
#include "StudioSetup.hpp"

#include <QDir>
#include <QFileInfo>

namespace Corvane {

StudioSetup::StudioSetup(QString folder, QObject* parent) : ShowStore(parent), folder_(std::move(folder)) {}

std::optional<StudioShow> StudioSetup::show() const {
  for (const auto& show : shows_)
    if (show.id == current_) return show;
  if (shows_.isEmpty()) return std::nullopt;
  return shows_.constFirst();
}

bool StudioSetup::holds(const QUrl& package, const StudioShow& show) {
  // cleanPath drops a trailing slash: "/a/One.corvane/" gives "One.corvane", where fileName()
  // alone would give an empty name.
  const QString name = QFileInfo(QDir::cleanPath(package.path())).fileName();
  return !name.isEmpty() && show.episodes.contains(name);
}

void StudioSetup::setShows(QList<StudioShow> shows, QString current) {
  if (shows_ == shows && current_ == current) return;
  shows_ = std::move(shows);
  current_ = std::move(current);
  Q_EMIT showsChanged();
}

}  // namespace Corvane
