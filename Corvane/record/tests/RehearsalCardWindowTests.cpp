// The rehearsal card in a real window under Xvfb, light and dark: its texts from the record, the
// detail wrapping inside the card, the card as tall as its texts. Screenshots in $CORVANE_ARTIFACTS.
#include "Icons.hpp"
#include "ItemTree.hpp"
#include "RehearsalCardLook.hpp"
#include "Theme.hpp"
#include "WindowShot.hpp"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

using namespace Corvane;
using Corvane::ItemTree::allNamed;
using namespace Qt::StringLiterals;

namespace {

// The parameter is true for the dark theme and false for the light one.
class RehearsalCardWindow : public ::testing::TestWithParam<bool> {};

}  // namespace

TEST_P(RehearsalCardWindow, ShowsThePartAndHowItWent) {
  const bool dark = GetParam();
  // The theme is shared by the whole process, so each run sets it and does not rely on what the
  // run before left.
  Theme::shared()->setDark(dark);
  // The length is in frames at 48000 a second: 13056000 / 48000 is 272 seconds, shown as 4:32.
  const auto full = RehearsalCardLook::of({"Cold open", 1, 13056000, 142, "um", 7});
  const auto bare = RehearsalCardLook::of({"", 3, 480000, std::nullopt, std::nullopt, 0});
  QQmlApplicationEngine engine;
  engine.addImportPath(u"qrc:/"_s);
  Icons::install(&engine);
  // Initial properties reach objects loaded afterwards, so this has to come before loadData().
  engine.setInitialProperties({{u"looks"_s, QVariantList{QVariantMap{{u"title"_s, full.title}, {u"detail"_s, full.detail}},
                                                         QVariantMap{{u"title"_s, bare.title}, {u"detail"_s, bare.detail}}}}});
  engine.loadData(R"(
import QtQuick
import Corvane.Design
import Corvane.Record
Window {
    id: shown
    property var looks
    width: 420; height: 300; visible: true
    color: Theme.colors.surface
    Column {
        x: 16; y: 16; width: 240; spacing: 12
        Repeater {
            model: shown.looks
            delegate: RehearsalCard {
                required property var modelData
                width: 240
                title: modelData.title
                detail: modelData.detail
            }
        }
    }
})");
  // A QML error leaves no root object, and first() below needs one.
  ASSERT_FALSE(engine.rootObjects().isEmpty());
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  const auto cards = allNamed(window->contentItem(), u"rehearsalCard"_s);
  ASSERT_EQ(cards.size(), 2);
  for (int i = 0; i < 2; ++i) {
    const auto& look = i == 0 ? full : bare;
    QQuickItem* title = allNamed(cards[i], u"rehearsalTitle"_s).first();
    QQuickItem* detail = allNamed(cards[i], u"rehearsalDetail"_s).first();
    EXPECT_EQ(title->property("text").toString(), look.title);
    EXPECT_EQ(detail->property("text").toString(), look.detail);
    // The detail's right edge is mapped into the card, where it must leave 12 free: at a width of
    // 240 it may reach 228, with half a unit for rounding.
    EXPECT_LE(detail->mapToItem(cards[i], {detail->width(), 0}).x(), cards[i]->width() - 12 + 0.5) << "inside its margin";
    // The height must follow the wrapped text: the detail's bottom edge plus the same margin of
    // 12.
    EXPECT_NEAR(cards[i]->height(), detail->mapToItem(cards[i], {0, detail->height()}).y() + 12, 0.5);
  }
  EXPECT_GT(allNamed(cards[0], u"rehearsalDetail"_s).first()->property("lineCount").toInt(), 1)
      << "the long detail wraps in a narrow card";
  // The theme is part of the name, so the second run does not overwrite the first one's picture.
  WindowShot::shot(window, u"rehearsal-card-"_s + (dark ? u"dark"_s : u"light"_s));
}

INSTANTIATE_TEST_SUITE_P(LightAndDark, RehearsalCardWindow, ::testing::Bool());
