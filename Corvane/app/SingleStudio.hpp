#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <memory>

namespace Corvane {

// One studio per user and library: the first start over a home folder holds a lock and listens
// in the user's private runtime folder; a later start asks it to raise its window and goes.
class SingleStudio : public QObject {
  Q_OBJECT
 public:
  // The running studio's claim, or none when another studio over this home runs (it has then
  // been asked to raise its window).
  static std::unique_ptr<SingleStudio> claim(const QString& home);
  // The runtime-folder name (without suffix) shared by studios over the same home.
  static QString nameFor(const QString& home);

 Q_SIGNALS:
  // Another start asked for the window.
  void raiseAsked();

 private:
  explicit SingleStudio(std::unique_ptr<QLockFile> lock);
  std::unique_ptr<QLockFile> lock_;
  QLocalServer server_;
};

}  // namespace Corvane
