#pragma once

#include <QList>
#include <QUrl>
#include <functional>

namespace Corvane {

// Shows files the studio has just written selected in the file manager (Files). Under the
// automation driver it tells the driving process instead, on standard output.
struct Reveal {
  // Opens a folder when the file manager cannot select files; says whether an application took
  // it (the desktop's default for folders through GIO by default).
  using Opener = std::function<bool(const QUrl& folder)>;
  // Told once, on the main thread, whether a file manager showed the files or their folders, so
  // a caller says "opened" only when something opened.
  using Done = std::function<void(bool shown)>;
  // What a model calls to show files (`inFileManager` in the studio, a recorder in tests).
  using Shower = std::function<void(const QList<QUrl>& files, Done done)>;
  // What a model may say of its last reveal.
  enum class Shown { notAsked, opened, didNotOpen };

  static Shower studio() {
    return [](const QList<QUrl>& files, Done done) { inFileManager(files, std::move(done)); };
  }

  // An empty list, or one without local files, shows nothing. Only local files are shown.
  static void inFileManager(const QList<QUrl>& files, Done done = {});
  static void inFileManager(const QList<QUrl>& files, bool drive, const Opener& opener, Done done = {});
};

}  // namespace Corvane
