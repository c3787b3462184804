#include "AppDelegate.hpp"

#include "Desk.hpp"
#include "Launch.hpp"
#include "Theme.hpp"

#include "Producer/OstrelEngine.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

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

namespace {

// The signal handler only writes a byte; the event loop reads it and asks for the quit.
int signalPipe[2] = {-1, -1};

void signalled(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

}  // namespace

void AppDelegate::quitOnSignals(std::function<void()> confirm) {
  if (signalPipe[0] >= 0 || ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  if (!confirm) confirm = [] { QCoreApplication::exit(0); };
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
  connect(notifier, &QSocketNotifier::activated, this, [this, confirm = std::move(confirm)] {
    char bytes[16];
    while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    applicationShouldTerminate(confirm);
  });
  struct sigaction action {};
  action.sa_handler = signalled;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
}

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
