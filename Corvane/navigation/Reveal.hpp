#pragma once

#include <QList>
#include <QUrl>
#include <functional>

namespace Corvane {

// Shows files the studio has just written selected in the file manager (Files). Under the
// automation driver it tells the driving process instead, on standard output.
struct Reveal {
  // Opens a folder when the file manager cannot select files (QDesktopServices by default).
  using Opener = std::function<void(const QUrl& folder)>;

  // Never fails; an empty list does nothing. Only local files are shown.
  static void inFileManager(const QList<QUrl>& files);
  static void inFileManager(const QList<QUrl>& files, bool drive, const Opener& opener);
};

}  // namespace Corvane
