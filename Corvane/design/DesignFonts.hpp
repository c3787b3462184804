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
  // Registers a font file of the program's resources where it lies in the program, as the font
  // database's id (-1 where it is not a font). Registered by its path, the database would read
  // the whole file onto the heap and keep that copy (9 MB for the design typeface's 18 files), and
  // every page of it would be read in; the typeface reads only the parts that are drawn.
  static int registerBuiltIn(const QString& path);

  // The families the type scale draws with on this system.
  static QString systemFamily();  // the design typeface
  static QString monospacedFamily();
  static QString serifFamily();
};

}  // namespace Corvane
