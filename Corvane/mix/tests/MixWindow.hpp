#pragma once
// A window of the mix stage's views over a model, for the window tests: `body` is the QML placed
// in it, with the model as `shown.model`.
#include "Icons.hpp"
#include "MixData.hpp"
#include "Theme.hpp"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace MixTesting {

struct MixWindow {
  QQmlApplicationEngine engine;
  QQuickWindow* window = nullptr;
  QQuickItem* root = nullptr;

  MixWindow(Corvane::MixData& mix, QSize size, const QByteArray& body) {
    engine.addImportPath(QStringLiteral("qrc:/"));
    Corvane::Icons::install(&engine);
    engine.setInitialProperties({{QStringLiteral("model"), QVariant::fromValue<QObject*>(&mix)},
                                 {QStringLiteral("width"), size.width()},
                                 {QStringLiteral("height"), size.height()}});
    engine.loadData(QByteArray(R"(
import QtQuick
import Corvane.Design
import Corvane.Mix
Window {
    id: shown
    property QtObject model
    visible: true
    color: Theme.colors.bg
)") + body + "\n}");
    EXPECT_FALSE(engine.rootObjects().isEmpty());
    window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
    EXPECT_TRUE(window && QTest::qWaitForWindowExposed(window));
    root = window ? window->contentItem() : nullptr;
  }
};

// "dark-1512x982", "light-1180x700": the screenshots' names.
inline QString tagOf(bool dark, QSize size) {
  return QString::fromLatin1(dark ? "dark-" : "light-") + QString::number(size.width()) + QLatin1Char('x') +
         QString::number(size.height());
}

inline const QSize sizes[] = {{1512, 982}, {1180, 700}};

}  // namespace MixTesting
