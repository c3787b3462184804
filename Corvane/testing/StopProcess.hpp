#pragma once

#include <QProcess>

namespace CorvaneTesting {

// Ends a helper process as it ends on a desktop: asked first (SIGTERM), so that a bus daemon, say,
// removes its socket from the temporary folder; killed only if it has not ended within 5 s.
inline void stopProcess(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  process.terminate();
  if (process.waitForFinished(5000)) return;
  process.kill();
  process.waitForFinished();
}

}  // namespace CorvaneTesting
