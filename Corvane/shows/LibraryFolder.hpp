#pragma once

#include <QString>

class QSettings;

namespace Corvane {

// Where the library lies: the Corvane folder in Music, unless the person chose another folder,
// which the user settings remember under "library/folder". The shows file lies in it too, so a
// library folder that cannot be used keeps no show either.
struct LibraryFolder {
  // Whether the folder can be opened or made: a folder that can be listed and written, or a
  // missing one whose nearest existing parent is a folder that can be written. A plain file in
  // its place (or in a parent's) cannot. Makes nothing.
  static bool opens(const QString& folder);
  // The folder remembered in the settings, else the standard one.
  static QString chosen(const QSettings* settings, const QString& standard);
  // Remembers the folder in the settings, written to their file at once.
  static void remember(QSettings& settings, const QString& folder);
};

}  // namespace Corvane
