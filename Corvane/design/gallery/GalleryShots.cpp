/*
 * Drives the gallery window through its three pages in light and dark, saves the screenshots and
 * compares pixels, geometry, properties and accessibility readings with the expected ones. take()
 * sets the appearance and page, waits for frames, grabs the window and runs the checks, which
 * append sentences to one shared list so that a failure does not stop the rest. Positions are in
 * scene units and are multiplied by the window's scale when a picture is read. Some checks move
 * the pointer, the scroller or a fill's time, so the order of the steps matters.
 */
#include "GalleryShots.hpp"

#include "ButtonLook.hpp"
#include "ColorCatalogue.hpp"
#include "GalleryImages.hpp"
#include "Theme.hpp"

#include <QAccessible>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QQuickItem>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace Corvane {

namespace {

// Runs a local event loop until `count` frames have been swapped. Each frame asks for the next,
// since a window with nothing to change draws none. The loop is the connection's context, so the
// counter runs on this thread even when the swap happens on the render thread.
void waitFrames(QQuickWindow* window, int count) {
  int frames = 0;
  QEventLoop loop;
  const auto done = QObject::connect(window, &QQuickWindow::frameSwapped, &loop, [&] {
    if (++frames >= count)
      loop.quit();
    else
      window->requestUpdate();
  });
  // Ends the wait after ten seconds if the window is not being drawn; the caller is not told that
  // frames were missed.
  QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
  window->requestUpdate();
  loop.exec();
  QObject::disconnect(done);
}

// Blends `top` by its alpha onto `under`, which is taken as opaque, and gives an opaque colour.
// Black at alpha 0.25 over white gives 0.75 in each channel, about 191 of 255.
QColor over(const QColor& top, const QColor& under) {
  const double a = top.alphaF();
  return QColor::fromRgbF(float(top.redF() * a + under.redF() * (1 - a)),
                          float(top.greenF() * a + under.greenF() * (1 - a)),
                          float(top.blueF() * a + under.blueF() * (1 - a)));
}

// The largest difference in one channel, from 0 to 255, with alpha left out: (10, 20, 30) and (12,
// 20, 25) are 5 apart.
int distance(const QColor& a, const QColor& b) {
  return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// Counts the pixels that differ clearly from the background; faint edges of letters stay under the
// limit of 40. The count is in device pixels, so it grows with the scale: a 10 × 10 box covers 400
// of them at scale 2.
int inkIn(const QImage& image, const QRectF& box, const QColor& behind, qreal scale) {
  int ink = 0;
  for (int y = int(box.top() * scale); y < int(box.bottom() * scale); ++y)
    for (int x = int(box.left() * scale); x < int(box.right() * scale); ++x)
      ink += distance(image.pixelColor(x, y), behind) > 40;
  return ink;
}

// Every item drawn in the window, found through the visual parents (delegates of repeaters have
// no object parent).
QList<QQuickItem*> visualTree(QQuickItem* root) {
  QList<QQuickItem*> items;
  // A parent comes before its own children and the root is left out, so a search by name finds the
  // outermost match first.
  for (QQuickItem* child : root->childItems()) items << child << visualTree(child);
  return items;
}

// A set the catalogue lacks counts as transparent, which blends to the bare background in over().
QColor setColour(const QString& set, Appearance appearance) {
  return ColorCatalogue::shared().set(set, appearance).value_or(QColor(Qt::transparent));
}

// Takes the device pixel that holds the point, without smoothing: x 5 at scale 1.5 reads column 7.
QColor pixel(const QImage& image, QPointF at, qreal scale) {
  return image.pixelColor(int(at.x() * scale), int(at.y() * scale));
}

// The fills, sizes and accessibility readings of the shared components.
void checkComponent(QStringList& problems, const QString& name, QQuickItem* item, const QRectF& box,
                    const QImage& image, qreal scale, Appearance appearance, const QColor& bg) {
  // The object name chooses the checks; an item whose name matches no branch adds no problem.
  const QString id = item->objectName();
  // The wanted colour is blended over what lies beneath, as a set may be translucent. A difference
  // of up to 5 per channel passes, which leaves room for rounding.
  auto expectFill = [&](QPointF at, const QString& set, const QColor& under) {
    const QColor want = over(setColour(set, appearance), under);
    const QColor got = pixel(image, at, scale);
    if (distance(want, got) > 5)
      problems << name + u": "_s + id + u" shows "_s + got.name() + u" for "_s + set + u" "_s + want.name();
  };
  // The value is looked for in the accessible description. `selected` is 1 or 0 for the state
  // wanted and -1 where the state is not checked.
  auto expectReading = [&](const QString& label, const QString& value, int selected) {
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(item);
    if (!element) {
      problems << name + u": "_s + id + u" is not an accessibility element"_s;
      return;
    }
    const QString gotName = element->text(QAccessible::Name);
    const QString gotValue = element->text(QAccessible::Description);
    if (gotName != label || gotValue != value)
      problems << name + u": "_s + id + u" reads \""_s + gotName + u"\" / \""_s + gotValue + u"\""_s;
    if (element->role() != QAccessible::Button) problems << name + u": "_s + id + u" is not read as a button"_s;
    if (selected >= 0 && element->state().selected != bool(selected))
      problems << name + u": "_s + id + u" has the wrong selected state"_s;
    // A button should be read as one element, so a child that is not marked invisible would be
    // announced a second time by itself.
    for (int i = 0; i < element->childCount(); ++i)
      if (QAccessibleInterface* child = element->child(i); child && !child->state().invisible)
        problems << name + u": "_s + id + u" has a child read apart: "_s + child->text(QAccessible::Name);
  };
  if (id.startsWith(u"button:"_s)) {
    // "button:ghost:small" gives the style "ghost" and the size "small"; a name with this prefix
    // must carry both parts.
    const QStringList parts = id.split(u':');
    const auto style = ButtonLook::styleFromRaw(parts[1]);
    const auto size = ButtonLook::sizeFromRaw(parts[2]);
    if (!style || !size) return;
    const auto metrics = ButtonLook::metrics(*size);
    if (std::abs(box.height() - metrics.height) > 0.01)
      problems << name + u": "_s + id + u" is "_s + QString::number(box.height()) + u" high"_s;
    // Between the capsule's left end and the icon: the fill, not ink.
    expectFill(QPointF(box.left() + metrics.inset / 2 + 1, box.center().y()), ButtonLook::colors(*style).fill, bg);
    auto* title = item->findChild<QQuickItem*>(u"title"_s);
    // A missing title gives an empty box, whose width of 0 fails the next check, so it is reported
    // there and needs no branch of its own.
    const QRectF titleBox = title ? title->mapRectToScene(QRectF(0, 0, title->width(), title->height())) : QRectF();
    if (titleBox.width() < 20 || !box.contains(titleBox) ||
        inkIn(image, titleBox, over(setColour(ButtonLook::colors(*style).fill, appearance), bg), scale) < 40)
      problems << name + u": "_s + id + u" shows no title"_s;
    // Inset, icon, gap, title, inset: the title starts after the icon and its gap.
    if (title && std::abs(titleBox.left() - (box.left() + metrics.inset + metrics.iconSize + metrics.gap)) > 1)
      problems << name + u": "_s + id + u"'s title starts at "_s + QString::number(titleBox.left() - box.left());
    expectReading(u"Add a source"_s, QString(), -1);
  } else if (id == u"buttonHug"_s || id == u"buttonRange"_s || id == u"buttonFixed"_s || id == u"buttonFill"_s) {
    // The hugging button has no width of its own to meet, hence -1; it must only stay narrower
    // than the 160 expected of the ranged one.
    const double want = id == u"buttonFixed"_s ? 80 : id == u"buttonFill"_s ? 300 : id == u"buttonRange"_s ? 160 : -1;
    if (want > 0 && std::abs(box.width() - want) > 0.01)
      problems << name + u": "_s + id + u" is "_s + QString::number(box.width()) + u" wide"_s;
    if (id == u"buttonHug"_s && box.width() >= 160)
      problems << name + u": the hugging button is as wide as the ranged one"_s;
  } else if (id == u"chipOff"_s || id == u"chipOn"_s) {
    expectFill(QPointF(box.left() + 4, box.center().y()), id == u"chipOn"_s ? u"fillSelected"_s : u"fillSubtle"_s, bg);
    expectReading(id == u"chipOn"_s ? u"Show voices"_s : u"Show music"_s, id == u"chipOn"_s ? u"Voices"_s : u"Music"_s,
                  -1);
  } else if (id.startsWith(u"choice:"_s)) {
    // Exactly one choice, "Weekly", is expected to be selected. The others must show the raised
    // surface and read as not selected.
    const bool chosen = id == u"choice:Weekly"_s;
    expectFill(QPointF(box.left() + 5, box.center().y()), chosen ? u"cream"_s : u"surfaceRaised"_s, bg);
    // mid(7) drops "choice:", so the rest of the object name is also the label expected to be
    // read.
    expectReading(id.mid(7), QString(), chosen ? 1 : 0);
  } else if (id.startsWith(u"destination"_s)) {
    // Any destination name other than "destinationReady" is held to the waiting look: a warning
    // tag, a detail on several lines and a name that wraps.
    const bool ready = id == u"destinationReady"_s;
    expectFill(QPointF(box.left() + 6, box.center().y()), u"surfaceRaised"_s, bg);
    auto* tag = item->findChild<QQuickItem*>(u"status"_s);
    // Properties are read by name at run time, so one renamed in QML gives an empty string here
    // and shows up as a wrong tag.
    if (!tag || tag->property("tone").toString() != (ready ? u"success"_s : u"warning"_s) ||
        tag->property("icon").toString() != (ready ? u"sf:checkmark"_s : u"sf:exclamationmark"_s))
      problems << name + u": "_s + id + u" shows the wrong tag"_s;
    auto* detail = item->findChild<QQuickItem*>(u"detail"_s);
    // A short detail takes one line; a long one wraps and is read whole, never cut off.
    if (!detail || detail->property("truncated").toBool() || (detail->property("lineCount").toInt() == 1) != ready)
      problems << name + u": "_s + id + u"'s detail is cut off or not wrapped"_s;
    auto* rowName = item->findChild<QQuickItem*>(u"name"_s);
    if (!ready && (!rowName || rowName->property("lineCount").toInt() < 2))
      problems << name + u": the long destination name does not wrap"_s;
  } else if (id == u"shadowPanel"_s || id == u"shadowPopover"_s || id == u"shadowGlow"_s) {
    // Beneath the shape the shadow darkens (or, for the glow, tints) the background.
    const QPointF below(box.center().x(), box.bottom() + (id == u"shadowGlow"_s ? 6 : 8));
    // This asks only for a visible difference of at least 3 from the background, not for its
    // direction.
    if (distance(pixel(image, below, scale), bg) < 3) problems << name + u": "_s + id + u" casts no shadow"_s;
    // A point 36 to the right and 18 above the shape must still be within 3 of the background; the
    // glow is left out and tested for evenness instead.
    const QPointF far(box.right() + 36, box.top() - 18);
    if (id != u"shadowGlow"_s && distance(pixel(image, far, scale), bg) > 3)
      problems << name + u": "_s + id + u"'s shadow reaches too far"_s;
    if (id == u"shadowGlow"_s) {
      const QColor left = pixel(image, QPointF(box.left() - 6, box.center().y()), scale);
      const QColor right = pixel(image, QPointF(box.right() + 6, box.center().y()), scale);
      if (distance(left, right) > 3) problems << name + u": the glow is not even around its dot"_s;
    }
  } else if (id == u"graphStill"_s) {
    // Thirty steps of 0.01 in the left half of the state; the second pass adds where across
    // the fill a point lies; the tint (0, 1, 0.5) colours it.
    struct Point {
      double x, y;
      QColor want;
    };
    // At x 0.25 the red is 30 × 0.01 = 0.30 and the green 0.25; at x 0.75 the red is 0 and the
    // green 0.75. Different heights in each half show that only the horizontal position counts.
    const Point points[] = {{0.25, 0.5, QColor::fromRgbF(0.30f, 0.25f, 0.5f)},
                            {0.75, 0.5, QColor::fromRgbF(0, 0.75f, 0.5f)},
                            {0.25, 0.2, QColor::fromRgbF(0.30f, 0.25f, 0.5f)},
                            {0.75, 0.8, QColor::fromRgbF(0, 0.75f, 0.5f)}};
    for (const auto& p : points) {
      const QPointF at(box.left() + box.width() * p.x, box.top() + box.height() * p.y);
      const QColor got = pixel(image, at, scale);
      if (distance(got, p.want) > 6)
        problems << name + u": the still graph at ("_s + QString::number(p.x) + u", "_s + QString::number(p.y) +
                        u") shows "_s + got.name() + u" for "_s + p.want.name();
    }
  } else if (id == u"graphRefused"_s) {
    // Here an error is the right outcome, and the words "uniform slots" in its text are what the
    // check looks for, so rewording that message means changing this line too.
    if (!item->property("error").toString().contains(u"uniform slots"_s))
      problems << name + u": the graph short of slots is not refused"_s;
  } else if (id == u"glassRounded"_s || id == u"glassCapsule"_s || id == u"glassSurface"_s) {
    // The body stands apart from the background; its shadow darkens just below it, and
    // nothing is drawn far from it.
    const QColor body = pixel(image, QPointF(box.left() + box.width() * 0.75, box.bottom() - 6), scale);
    // Only the surface variant has a known colour set to compare with; the other two need just
    // differ from the background by 2.
    if (id == u"glassSurface"_s)
      expectFill(QPointF(box.left() + box.width() * 0.75, box.center().y()), u"surface"_s, bg);
    else if (distance(body, bg) < 2)
      problems << name + u": "_s + id + u" draws no body"_s;
    const QColor below = pixel(image, QPointF(box.center().x(), box.bottom() + 10), scale);
    // Below the body the picture must be no brighter than the background and yet differ from it,
    // so a light halo does not pass as a shadow.
    if (qGray(below.rgb()) > qGray(bg.rgb()) || distance(below, bg) < 2)
      problems << name + u": "_s + id + u" casts no shadow"_s;
    const QColor corner = pixel(image, QPointF(box.left() + 1.5, box.top() + 1.5), scale);
    // The corner point lies 1.5 from both edges, outside a rounded outline. It fails only if it
    // matches the body and is also more than 12 from the background, so a corner merely tinted by
    // the shadow passes.
    if (id == u"glassRounded"_s && distance(corner, body) < 2 && distance(corner, bg) > 12)
      problems << name + u": "_s + id + u" fills its corner outside the outline"_s;
  }
}

// Searches the visual tree, because findChild() follows object parents and would miss delegates of
// repeaters. Gives null when no item has the name.
QQuickItem* named(QQuickWindow* window, const QString& name) {
  for (QQuickItem* item : visualTree(window->contentItem()))
    if (item->objectName() == name) return item;
  return nullptr;
}

// Waits with the event loop running, so animations, timers and frames go on meanwhile, which a
// plain sleep would hold up.
void pause(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Delivers a move with no button held straight to the window; the system's own pointer stays where
// it is.
void movePointer(QQuickWindow* window, QPointF at) {
  QMouseEvent move(QEvent::MouseMove, at, window->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QGuiApplication::sendEvent(window, &move);
}

// The pointer crosses the still trail fill and leaves it: where it passed the fill lights up
// from the trail alone (the pointer itself has gone), and away from its path nothing changes.
// Light and dark cross at different heights, since the first crossing's marks may still be
// there for the second. Gives the picture with the trail.
QImage followPointer(QStringList& problems, const QString& name, QQuickWindow* window, qreal scale, bool dark) {
  QQuickItem* fill = named(window, u"shaderTrail"_s);
  if (!fill) {
    problems << name + u": no trail fill"_s;
    return {};
  }
  const QRectF box = fill->mapRectToScene(QRectF(0, 0, fill->width(), fill->height()));
  waitFrames(window, 3);
  const QImage before = window->grabWindow();
  std::vector<QPointF> path;
  const double height = box.top() + (dark ? 80 : 20);
  // Six points evenly spread between margins of 15: in a fill 330 wide they lie at 15, 75, 135,
  // 195, 255 and 315.
  for (int i = 0; i < 6; ++i) path.emplace_back(box.left() + 15 + i * (box.width() - 30) / 5, height);
  for (const QPointF& at : path) {
    movePointer(window, at);
    // The short wait lets the fill take in each position before the next one arrives.
    pause(40);
  }
  movePointer(window, QPointF(box.right() + 300, box.center().y()));
  waitFrames(window, 3);
  const QImage after = window->grabWindow();
  // Each visited point must have changed by at least 30 in some channel, well above the 8 allowed
  // away from the path.
  for (const QPointF& at : path)
    if (distance(pixel(before, at, scale), pixel(after, at, scale)) < 30)
      problems << name + u": the trail does not show at "_s + QString::number(at.x() - box.left()) + u" ("_s +
                      pixel(after, at, scale).name() + u")"_s;
  // Height 50 lies midway between the crossings at 20 and 80, so this point is off the path in
  // both appearances, even with marks left from the first.
  const QPointF away(box.left() + 3, box.top() + 50);
  if (distance(pixel(before, away, scale), pixel(after, away, scale)) > 8)
    problems << name + u": the trail lights the fill away from its path"_s;
  return after;
}

// The image fills read "image://gallery/halves" upright and again for the appearance: one pass
// mixes it halfway to green; the graph shows its red and blue with the image's width over 100 in
// green.
void checkImageFills(QStringList& problems, const QString& name, QQuickWindow* window, const QImage& image, qreal scale,
                     bool dark) {
  // Halfway to green halves the red and blue and adds 0.5 of green, so pure red becomes (0.5, 0.5,
  // 0).
  auto mixed = [](const QColor& c) { return QColor::fromRgbF(c.redF() * 0.5f, 0.5f, c.blueF() * 0.5f); };
  // The image is 40 wide, and 40 / 100 gives the green of 0.4.
  auto shown = [](const QColor& c) { return QColor::fromRgbF(c.redF(), 0.4f, c.blueF()); };
  const struct {
    QString fill;
    QColor top, bottom;
  } fills[] = {
      {u"shaderImage"_s, mixed(GalleryImages::top(dark)), mixed(GalleryImages::bottom(dark))},
      {u"graphImage"_s, shown(GalleryImages::top(dark)), shown(GalleryImages::bottom(dark))},
  };
  for (const auto& f : fills) {
    QQuickItem* item = named(window, f.fill);
    if (!item) {
      problems << name + u": no "_s + f.fill;
      continue;
    }
    const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    // A quarter and three quarters down are the middles of the image's two halves, clear of the
    // seam. An image upside down, or one kept from the other appearance, shows the two colours
    // swapped.
    const QColor top = pixel(image, QPointF(box.center().x(), box.top() + box.height() * 0.25), scale);
    const QColor bottom = pixel(image, QPointF(box.center().x(), box.top() + box.height() * 0.75), scale);
    if (distance(top, f.top) > 6 || distance(bottom, f.bottom) > 6)
      problems << name + u": "_s + f.fill + u" shows "_s + top.name() + u" over "_s + bottom.name() + u" for "_s +
                      f.top.name() + u" over "_s + f.bottom.name();
  }
}

// The still graph drawn for another time is simulated again from cleared textures: thirty more
// steps show 0.6 in the state's half, and back at 0.5 s it shows 0.3 again, not the sum.
void checkStillGraphRedraws(QStringList& problems, const QString& name, QQuickWindow* window, qreal scale) {
  QQuickItem* fill = named(window, u"graphStill"_s);
  // No problem is added here, as take() lists "graphStill" among the items that must be on the
  // page.
  if (!fill) return;
  const QRectF box = fill->mapRectToScene(QRectF(0, 0, fill->width(), fill->height()));
  const QPointF lit(box.left() + box.width() * 0.25, box.center().y());
  // At 1.0 s the red is 60 × 0.01 = 0.6, at 0.5 s it is 0.3; textures that were not cleared would
  // carry the earlier sum along. Ending at 0.5 also leaves the graph as the component check
  // expects it in the next appearance.
  for (const auto& [still, red] : {std::pair{1.0, 0.6f}, std::pair{0.5, 0.3f}}) {
    fill->setProperty("still", still);
    waitFrames(window, 3);
    const QColor got = pixel(window->grabWindow(), lit, scale);
    const QColor want = QColor::fromRgbF(red, 0.25f, 0.5f);
    if (distance(got, want) > 6)
      problems << name + u": the still graph at "_s + QString::number(still) + u" s shows "_s + got.name() +
                      u" for "_s + want.name();
  }
}

// Scrolled until less than half of it shows, the running fill stops and its time stands; moved
// back, it plays again.
void checkScrolledFill(QStringList& problems, const QString& name, QQuickWindow* window) {
  QQuickItem* scroller = named(window, u"scroller"_s);
  QQuickItem* fill = named(window, u"shaderScrolled"_s);
  if (!scroller || !fill) {
    problems << name + u": no scrolled fill"_s;
    return;
  }
  const struct {
    double contentY;
    // The offsets 25 and 35 lie on either side of the point where the fill should stop. The last
    // step returns to 0, so the page is left unscrolled for the checks and the appearance that
    // follow.
    bool playing;
  } steps[] = {{25, true}, {35, false}, {0, true}};
  for (const auto& step : steps) {
    scroller->setProperty("contentY", step.contentY);
    waitFrames(window, 2);
    const double before = fill->property("time").toDouble();
    pause(150);
    waitFrames(window, 2);
    const bool playing = fill->property("playing").toBool();
    // The exact comparison is meant: a stopped fill must hold the very same time after the pause.
    const bool moved = fill->property("time").toDouble() != before;
    // Both signs must agree with the step, so a fill that says it stands while its time runs on is
    // reported as well.
    if (playing != step.playing || moved != step.playing)
      problems << name + u": scrolled by "_s + QString::number(step.contentY) + u" the fill "_s +
                      (playing ? u"plays"_s : u"stands"_s) + (moved ? u" and moves"_s : u" and keeps its time"_s);
  }
}

}  // namespace

// Gives one sentence per problem, and an empty list when no check found any. The window needs a
// `page` property and must be on screen for its frames to arrive; it is left on the last page in
// dark.
QStringList GalleryShots::take(QQuickWindow* window, const QString& folder) {
  QStringList problems;
  QDir().mkpath(folder);
  const qreal scale = window->effectiveDevicePixelRatio();
  // The appearance is set before the pages are gone through, so every page is drawn and grabbed
  // under the one its expected colours are looked up for.
  for (const bool dark : {false, true}) {
    const auto appearance = dark ? Appearance::dark : Appearance::light;
    Theme::shared()->setDark(dark);
    const QColor bg = *ColorCatalogue::shared().set(u"bg"_s, appearance);
    for (const int page : {0, 1, 2}) {
      window->setProperty("page", page);
      // Entrances on the components page settle within a second and a half.
      waitFrames(window, page == 2 ? 100 : 3);
      // The fixed checks read this picture, taken before the pointer, the scroller or the still
      // time is touched.
      const QImage image = window->grabWindow();
      if (page == 2) {
        // A running fill changes from frame to frame.
        pause(400);
        waitFrames(window, 3);
        const QImage later = window->grabWindow();
        QQuickItem* running = named(window, u"shaderRunning"_s);
        const QRectF box =
            running ? running->mapRectToScene(QRectF(0, 0, running->width(), running->height())) : QRectF();
        int changed = 0;
        // Looks at every fourth device pixel each way and needs 20 that changed by more than 2. A
        // missing fill has an empty box, so nothing is counted and it is reported as standing
        // still.
        for (int y = int(box.top() * scale); y < int(box.bottom() * scale); y += 4)
          for (int x = int(box.left() * scale); x < int(box.right() * scale); x += 4)
            changed += distance(image.pixelColor(x, y), later.pixelColor(x, y)) > 2;
        if (changed < 20)
          problems << (dark ? u"dark"_s : u"light"_s) + u": the running shader fill stands still ("_s +
                          image.pixelColor(int(box.center().x() * scale), int(box.center().y() * scale)).name() +
                          u" then "_s +
                          later.pixelColor(int(box.center().x() * scale), int(box.center().y() * scale)).name() +
                          u")"_s;
      }
      // Indexed by the page number, so the names must stay in the order of the window's pages.
      static const QString pages[] = {u"gallery-tokens-"_s, u"gallery-icons-"_s, u"gallery-components-"_s};
      const QString name = pages[page] + (dark ? u"dark"_s : u"light"_s);
      image.save(QDir(folder).filePath(name + u".png"_s));
      if (page == 2) {
        checkImageFills(problems, name, window, image, scale, dark);
        // From here the checks change the live window, each after its own wait for frames. The
        // trail comes last, because it leaves marks in its fill.
        checkStillGraphRedraws(problems, name, window, scale);
        checkScrolledFill(problems, name, window);
        const QImage trail = followPointer(problems, name, window, scale, dark);
        trail.save(QDir(folder).filePath(u"gallery-trail-"_s + (dark ? u"dark"_s : u"light"_s) + u".png"_s));
      }
      // The grabbed picture is in device pixels: a window of 800 × 600 at scale 2 must give 1600 ×
      // 1200. A wrong height is caught too, though the message names only the width.
      if (image.size() != window->size() * scale)
        problems << name + u": the screenshot is "_s + QString::number(image.width()) + u" wide"_s;
      // The boxes below come from the live window while the colours come from the earlier picture,
      // so the checks above must have put back whatever they moved.
      const auto items = visualTree(window->contentItem());
      if (page == 2) {
        // Every kind of component is on the page and checked.
        QStringList missing{u"button:ghost:small"_s, u"buttonFill"_s,  u"chipOn"_s,       u"choice:Weekly"_s,
                            u"destinationWaiting"_s, u"shadowGlow"_s,  u"glassRounded"_s, u"graphStill"_s,
                            u"shaderTrail"_s,        u"shaderImage"_s, u"graphImage"_s};
        // Names found on the page are struck off; what remains is missing.
        for (QQuickItem* item : items) missing.removeAll(item->objectName());
        if (!missing.isEmpty()) problems << name + u": not on the page: "_s + missing.join(u", "_s);
      }
      // The wrapping layout keeps the tags apart and inside its width.
      std::vector<QRectF> tags;
      for (QQuickItem* item : items)
        if (page == 0 && item->objectName().startsWith(u"tag"_s) && item->parentItem())
          tags.push_back(item->mapRectToScene(QRectF(0, 0, item->width(), item->height())));
      // Each pair is compared once. Tags that merely touch do not count, as intersects() needs a
      // shared area.
      for (std::size_t i = 0; i < tags.size(); ++i)
        for (std::size_t j = i + 1; j < tags.size(); ++j)
          if (tags[i].intersects(tags[j])) problems << name + u": two tags overlap"_s;
      for (QQuickItem* item : items) {
        const QString id = item->objectName();
        const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        if (page == 0 && id.startsWith(u"swatch:"_s)) {
          const QString set = id.mid(7);
          // A swatch may be translucent, so its set is blended over the page background before it
          // is compared with the centre pixel.
          const QColor want = over(*ColorCatalogue::shared().set(set, appearance), bg);
          const QColor got = image.pixelColor(int(box.center().x() * scale), int(box.center().y() * scale));
          if (distance(want, got) > 4)
            problems << name + u": swatch "_s + set + u" shows "_s + got.name() + u" for "_s + want.name();
        } else if (page == 0 && id.startsWith(u"tag:"_s)) {
          // The capsule's fill, just inside its left end, is the tone's background.
          const auto colours = Theme::shared()->toneColors(id.mid(4), dark);
          // "tag:accent" asks for the tone "accent", through the same lookup that views use.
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
          // Samples just before and after the middle: on a bar 200 wide they lie at 96 and 104,
          // leaving 4 on either side for the edge of the fill.
          if (distance(colourAt(0.48), tint) > 4 || distance(colourAt(0.52), track) > 4)
            problems << name + u": the half-full bar shows "_s + colourAt(0.48).name() + u" and "_s +
                            colourAt(0.52).name();
        } else if (page == 0 && id.startsWith(u"style:"_s)) {
          // Only the presence of some 20 inked pixels is tested, not the shape of the letters.
          if (inkIn(image, box, bg, scale) < 20) problems << name + u": no words drawn in "_s + id;
        } else if (page == 2) {
          checkComponent(problems, name, item, box, image, scale, appearance, bg);
        } else if (page == 1 && id.startsWith(u"icon"_s)) {
          const int ink = inkIn(image, box, bg, scale);
          // The empty icon must leave no ink at all, while every other icon needs at least 8
          // pixels, so a glyph that failed to load is noticed.
          if (id == u"icon-empty"_s ? ink > 0 : ink < 8)
            problems << name + u": "_s + id + u" has "_s + QString::number(ink) + u" pixels of ink"_s;
        }
      }
    }
  }
  return problems;
}

}  // namespace Corvane
