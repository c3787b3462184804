#pragma once
// A temporary folder for episode packages that goes only once every episode save has ended. A
// save still running as the folder is removed makes files in it again, and the folder stays
// behind in the temporary folder. Declared before the objects that hold the episodes, so that
// they are released first.
#include "Finished.hpp"
#include "OpenEpisode.hpp"

#include <QTemporaryDir>

namespace CorvaneTesting {

struct EpisodesFolder {
  QTemporaryDir dir;
  ~EpisodesFolder() { finished(Corvane::OpenEpisode::allWritten()); }
  QString path() const { return dir.path(); }
};

}  // namespace CorvaneTesting
