#include "AppDelegate.hpp"

#include "Desk.hpp"
#include "Launch.hpp"
#include "Theme.hpp"

#include "Producer/OstrelEngine.hpp"

#include <QCoreApplication>
#include <QEvent>

using namespace Qt::StringLiterals;

namespace Corvane {

void AppDelegate::applicationDidFinishLaunching(const Launch& launch) {
  if (launch.appearance) Theme::shared()->setDark(*launch.appearance == u"dark"_s);
}

void AppDelegate::applicationShouldTerminate(std::function<void()> confirm) {
  if (!desk && !ostrel) {
    confirm();
    return;
  }
  // A second request while the first is finishing waits for the same ending.
  if (quitting_) return;
  quitting_ = true;
  QCoro::connect(finish(std::move(confirm)), this, [] {});
}

void AppDelegate::watch(QObject* window) { window->installEventFilter(this); }

bool AppDelegate::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Close) applicationShouldTerminate([] { QCoreApplication::exit(0); });
  return QObject::eventFilter(watched, event);
}

QCoro::Task<> AppDelegate::finish(std::function<void()> confirm) {
  // The desk first: its endings include a Producer turn that may still be talking to the engine.
  if (QPointer<Desk> held = desk) co_await held->finishForQuit();
  if (QPointer<Producer::OstrelEngine> engine = ostrel) co_await engine->close();
  confirm();
}

}  // namespace Corvane

#include "moc_AppDelegate.cpp"
