#pragma once

#include <QSettings>

namespace Corvane {

// The studio's one settings file: corvane.conf in the folder named after the program under the
// user's configuration folder ($XDG_CONFIG_HOME, else ~/.config; QSettings::setPath moves it, as
// --home does), beside the backend client's own files there. The folder is made 0700 and the
// file kept 0600. Every setting of the studio is read and written through this.
class StudioSettings : public QSettings {
 public:
  explicit StudioSettings(QObject* parent = nullptr);

  // Makes the folder and the file private, then brings in the files older studios kept in
  // "Unknown Organization/Corvane.conf" and "Corvane/Corvane.conf" beside it: a value the one
  // file already holds is kept, and an old file is removed only once the one file holding its
  // values is on the disk. False when the one file cannot be written (an old file then stays).
  static bool prepare();
};

}  // namespace Corvane
