// A window of known controls for driving from outside: two buttons named "Play", a text field,
// a knob to drag, a shortcut and a key handler, with counts shown in a button's name.
#include "Drive.hpp"
#include "DriveDesk.hpp"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QWindow>
#include <cstdio>

namespace {

class TestDesk : public Corvane::DriveDesk {
 public:
  std::function<void(const QList<QUrl>&)> bring() const override {
    return [](const QList<QUrl>& urls) {
      std::printf("window brought %lld\n", static_cast<long long>(urls.size()));
      std::fflush(stdout);
    };
  }
};

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  static TestDesk desk;
  Corvane::Drive::start(&desk);
  QQmlApplicationEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  engine.load(QUrl(QStringLiteral("qrc:/Corvane/DriveTest/tests/DriveTestWindow.qml")));
  if (engine.rootObjects().isEmpty()) return 2;
  if (auto* window = qobject_cast<QWindow*>(engine.rootObjects().constFirst())) window->requestActivate();
  return QGuiApplication::exec();
}
