#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <qcoro/qcorotask.h>

namespace Producer {
class OstrelEngine;
}

namespace Corvane {

class Desk;
struct Launch;

// The application's side of the platform: the launch's appearance, and an orderly quit that lets
// the desk's work and saves finish and closes the agent engine before the process goes.
class AppDelegate : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  Desk* desk = nullptr;                      // handed over when the window first shows
  Producer::OstrelEngine* ostrel = nullptr;  // likewise; none without the engine program

  // The launch's appearance, when it names one, for the whole application.
  static void applicationDidFinishLaunching(const Launch& launch);

  // A request to terminate. Without a desk or an engine client `confirm` runs at once;
  // otherwise once the desk has finished and the engine client is closed.
  void applicationShouldTerminate(std::function<void()> confirm);
  bool quitting() const { return quitting_; }
  // Closing the window is a request to terminate; once confirmed the program exits.
  void watch(QObject* window);
  // SIGTERM (the desktop session ending, a shutdown) and SIGINT are requests to terminate too,
  // answered as the close button's: a take is finished and saved before `confirm` (by default an
  // exit with status 0) runs. Once a process.
  void quitOnSignals(std::function<void()> confirm = {});

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QCoro::Task<> finish(std::function<void()> confirm);
  bool quitting_ = false;
};

}  // namespace Corvane
