#pragma once

#include <QString>
#include <QStringList>

namespace Corvane {

// One of the user's shows: its identity, name and the package folder names of its episodes.
struct StudioShow {
  QString id;
  QString name;
  QStringList episodes;

  friend bool operator==(const StudioShow&, const StudioShow&) = default;
};

}  // namespace Corvane
