#pragma once
// A temporary folder for episode packages that goes only once the episodes' work has ended. Work
// still running as the folder is removed makes files in it again, and the folder stays behind in
// the temporary folder. Declared before the objects that hold the episodes, so that they are
// released first.
#include "Finished.hpp"
#include "OpenEpisode.hpp"

#include <QTemporaryDir>
#include <QThreadPool>

namespace CorvaneTesting {

// Waits for every episode save, and for what runs on the shared pool: an opening's voice
// activity, kept in the package's peaks, and a first showing's starter sounds.
inline void episodeWorkEnded() {
  finished(Corvane::OpenEpisode::allWritten());
  QThreadPool::globalInstance()->waitForDone();
}

struct EpisodesFolder {
  QTemporaryDir dir;
  ~EpisodesFolder() { episodeWorkEnded(); }
  QString path() const { return dir.path(); }
};

}  // namespace CorvaneTesting
