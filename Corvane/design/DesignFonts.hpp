#pragma once

#include <QString>
#include <QStringList>

namespace Corvane {

// The application's own typeface (Inter, upright and italic, in the program's resources),
// registered once per process before any text asks for it.
struct DesignFonts {
  // True once the design fonts have been registered; the first read registers them, or waits for
  // `registerAhead` to have done so.
  static bool registered();
  // Begins registering them on a thread of its own (reading and parsing the files took the
  // studio's start about 10 ms), for the start to go on meanwhile. Once the first read is done it
  // does nothing.
  static void registerAhead();

  // The font files in the program's resources, upright first, then italic.
  static QStringList files();
  // Registers those of `files()` that are not in `provided` (fonts the process already has);
  // missing files are skipped. Gives the files registered.
  static QStringList registerFiles(const QStringList& provided);

  // The families the type scale draws with on this system.
  static QString systemFamily();  // the design typeface
  static QString monospacedFamily();
  static QString serifFamily();
};

}  // namespace Corvane
