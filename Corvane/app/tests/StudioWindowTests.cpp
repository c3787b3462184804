// The studio window drawn for real (Xvfb, Mesa's OpenGL): screenshots are taken, checked at
// named points and kept in $CORVANE_ARTIFACTS.
#include "ColorCatalogue.hpp"
#include "Launch.hpp"
#include "Studio.hpp"
#include "Theme.hpp"
#include "WindowShot.hpp"

#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>
#include <gtest/gtest.h>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Corvane_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_NavigationPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_AppPlugin)

using namespace Corvane;
using namespace Qt::StringLiterals;
using WindowShot::near;
using WindowShot::shot;

namespace {

QColor at(const QImage& image, QPointF point, qreal scale)
{
    return image.pixelColor(int(point.x() * scale), int(point.y() * scale));
}

// Pixels inside the item that differ from the colour behind it: drawn words or artwork.
int inkIn(const QImage& image, QQuickItem* item, const QColor& behind, qreal scale)
{
    const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    int ink = 0;
    for (int y = int(box.top() * scale); y < int(box.bottom() * scale); ++y)
        for (int x = int(box.left() * scale); x < int(box.right() * scale); ++x)
            ink += !near(image.pixelColor(x, y), behind, 40);
    return ink;
}

class StudioWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        launch = Launch::parse({u"corvane"_s, u"--window"_s, u"1280x800"_s});
        window = Studio::start(engine, launch);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    QQmlApplicationEngine engine;
    Launch launch;
    QQuickWindow* window = nullptr;
};

} // namespace

TEST_F(StudioWindow, OpensAtItsSizeDrawnByOpenGL)
{
    EXPECT_EQ(window->objectName(), u"studio"_s);
    EXPECT_EQ(window->title(), u"Corvane"_s);
    EXPECT_EQ(window->size(), QSize(1280, 800));
    EXPECT_EQ(window->minimumSize(), QSize(1180, 700));
    ASSERT_NE(window->rendererInterface(), nullptr);
    EXPECT_EQ(window->rendererInterface()->graphicsApi(), QSGRendererInterface::OpenGL);
}

TEST_F(StudioWindow, DarkAndLightScreenshotsShowTheTokens)
{
    for (const bool dark : {true, false}) {
        Theme::shared()->setDark(dark);
        const auto appearance = dark ? Appearance::dark : Appearance::light;
        const QImage image = shot(window, dark ? u"studio-dark"_s : u"studio-light"_s);
        const qreal scale = window->effectiveDevicePixelRatio();
        ASSERT_EQ(image.size(), window->size() * scale);
        const auto& catalogue = ColorCatalogue::shared();
        const QColor bg = *catalogue.set(u"bg"_s, appearance);
        const QColor surface = *catalogue.set(u"surface"_s, appearance);
        EXPECT_TRUE(near(at(image, {700, 20}, scale), bg)) << at(image, {700, 20}, scale).name().toStdString();
        // The page's main panel.
        EXPECT_TRUE(near(at(image, {800, 500}, scale), surface)) << at(image, {800, 500}, scale).name().toStdString();
        EXPECT_TRUE(near(at(image, {120, 600}, scale), surface)) << at(image, {120, 600}, scale).name().toStdString();

        auto* wordmark = window->findChild<QQuickItem*>(u"wordmark"_s);
        ASSERT_NE(wordmark, nullptr);
        EXPECT_EQ(wordmark->property("text").toString(), u"Corvane"_s);
        EXPECT_GT(inkIn(image, wordmark, surface, scale), 40) << "the wordmark is not drawn";
    }
    Theme::shared()->setDark(true);
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
