#include "GalleryShots.hpp"

#include "ColorCatalogue.hpp"
#include "Theme.hpp"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QQuickItem>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace Corvane {

namespace {

void waitFrames(QQuickWindow* window, int count)
{
    int frames = 0;
    QEventLoop loop;
    const auto done = QObject::connect(window, &QQuickWindow::frameSwapped, &loop, [&] {
        if (++frames >= count)
            loop.quit();
        else
            window->requestUpdate();
    });
    QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
    window->requestUpdate();
    loop.exec();
    QObject::disconnect(done);
}

QColor over(const QColor& top, const QColor& under)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + under.redF() * (1 - a)), float(top.greenF() * a + under.greenF() * (1 - a)),
                            float(top.blueF() * a + under.blueF() * (1 - a)));
}

int distance(const QColor& a, const QColor& b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

int inkIn(const QImage& image, const QRectF& box, const QColor& behind, qreal scale)
{
    int ink = 0;
    for (int y = int(box.top() * scale); y < int(box.bottom() * scale); ++y)
        for (int x = int(box.left() * scale); x < int(box.right() * scale); ++x)
            ink += distance(image.pixelColor(x, y), behind) > 40;
    return ink;
}

} // namespace

QStringList GalleryShots::take(QQuickWindow* window, const QString& folder)
{
    QStringList problems;
    QDir().mkpath(folder);
    const qreal scale = window->effectiveDevicePixelRatio();
    for (const bool dark : {false, true}) {
        const auto appearance = dark ? Appearance::dark : Appearance::light;
        Theme::shared()->setDark(dark);
        const QColor bg = *ColorCatalogue::shared().set(u"bg"_s, appearance);
        for (const int page : {0, 1}) {
            window->setProperty("page", page);
            waitFrames(window, 3);
            const QImage image = window->grabWindow();
            const QString name = (page == 0 ? u"gallery-tokens-"_s : u"gallery-icons-"_s) + (dark ? u"dark"_s : u"light"_s);
            image.save(QDir(folder).filePath(name + u".png"_s));
            if (image.size() != window->size() * scale)
                problems << name + u": the screenshot is "_s + QString::number(image.width()) + u" wide"_s;
            const auto items = window->contentItem()->findChildren<QQuickItem*>();
            // The wrapping layout keeps the tags apart and inside its width.
            std::vector<QRectF> tags;
            for (QQuickItem* item : items)
                if (page == 0 && item->objectName().startsWith(u"tag"_s) && item->parentItem())
                    tags.push_back(item->mapRectToScene(QRectF(0, 0, item->width(), item->height())));
            for (std::size_t i = 0; i < tags.size(); ++i)
                for (std::size_t j = i + 1; j < tags.size(); ++j)
                    if (tags[i].intersects(tags[j]))
                        problems << name + u": two tags overlap"_s;
            for (QQuickItem* item : items) {
                const QString id = item->objectName();
                const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
                if (page == 0 && id.startsWith(u"swatch:"_s)) {
                    const QString set = id.mid(7);
                    const QColor want = over(*ColorCatalogue::shared().set(set, appearance), bg);
                    const QColor got = image.pixelColor(int(box.center().x() * scale), int(box.center().y() * scale));
                    if (distance(want, got) > 4)
                        problems << name + u": swatch "_s + set + u" shows "_s + got.name() + u" for "_s + want.name();
                } else if (page == 0 && id.startsWith(u"tag:"_s)) {
                    // The capsule's fill, just inside its left end, is the tone's background.
                    const auto colours = Theme::shared()->toneColors(id.mid(4), dark);
                    const QColor want = over(colours.value(u"background"_s).value<QColor>(), bg);
                    const QColor got = image.pixelColor(int((box.left() + 6) * scale), int(box.center().y() * scale));
                    if (distance(want, got) > 4)
                        problems << name + u": "_s + id + u" is filled "_s + got.name() + u" for "_s + want.name();
                } else if (page == 0 && id == u"progress-half"_s) {
                    // Half the bar is filled with the tint, the rest shows the track.
                    const double barY = box.bottom() - 2;
                    auto colourAt = [&](double fraction) {
                        return image.pixelColor(int((box.left() + box.width() * fraction) * scale), int(barY * scale));
                    };
                    const QColor tint = over(*ColorCatalogue::shared().set(u"accentToken"_s, appearance), bg);
                    const QColor track = over(*ColorCatalogue::shared().set(u"progressTrack"_s, appearance), bg);
                    if (distance(colourAt(0.48), tint) > 4 || distance(colourAt(0.52), track) > 4)
                        problems << name + u": the half-full bar shows "_s + colourAt(0.48).name() + u" and "_s +
                                        colourAt(0.52).name();
                } else if (page == 0 && id.startsWith(u"style:"_s)) {
                    if (inkIn(image, box, bg, scale) < 20)
                        problems << name + u": no words drawn in "_s + id;
                } else if (page == 1 && id.startsWith(u"icon"_s)) {
                    const int ink = inkIn(image, box, bg, scale);
                    if (id == u"icon-empty"_s ? ink > 0 : ink < 8)
                        problems << name + u": "_s + id + u" has "_s + QString::number(ink) + u" pixels of ink"_s;
                }
            }
        }
    }
    return problems;
}

} // namespace Corvane
