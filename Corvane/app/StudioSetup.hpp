#pragma once

#include "ShowStore.hpp"
#include "StudioShow.hpp"

#include <QList>
#include <QObject>
#include <QUrl>
#include <optional>

namespace Corvane {

// The show store over the episodes folder: the user's shows, in the order they were added, and
// which one is current. Making and switching shows come with the show setup screens.
class StudioSetup : public ShowStore {
  Q_OBJECT
 public:
  explicit StudioSetup(QString folder, QObject* parent = nullptr);

  const QString& folder() const { return folder_; }
  const QList<StudioShow>& shows() const { return shows_; }
  // The show whose identity is the current one, else the first show, else none.
  std::optional<StudioShow> show() const;
  // Whether the show holds the episode package (by its folder name).
  static bool holds(const QUrl& package, const StudioShow& show);

  bool hasShows() const override { return !shows_.isEmpty(); }
  void setShows(QList<StudioShow> shows, QString current);

 private:
  QString folder_;
  QList<StudioShow> shows_;
  QString current_;
};

}  // namespace Corvane
