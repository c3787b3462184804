// The driver's primitives: the window as a person sees it (its accessibility tree and what lies
// under a point) and input synthesised as the window system's own events.
#include "Drive.hpp"

#include <QAccessible>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QQuickItem>
#include <QRegularExpression>
#include <chrono>
#include <cmath>
#include <deque>
#include <qcoro/qcorotimer.h>
#include <qpa/qwindowsysteminterface.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace Corvane {

namespace {

constexpr double frameRate = 48'000;
constexpr double laneHeaders = 96;

const QSet<QString>& controlRoles() {
  static const QSet<QString> roles{u"AXButton"_s,    u"AXCheckBox"_s,    u"AXRadioButton"_s, u"AXSlider"_s,
                                   u"AXTextField"_s, u"AXPopUpButton"_s, u"AXMenuButton"_s,  u"AXLink"_s,
                                   u"AXComboBox"_s,  u"AXIncrementor"_s, u"AXMenuItem"_s};
  return roles;
}

// The frame points are counted from: the window's own, or, for a window open above the studio's
// (Qt 6.8's file dialog), the studio window's, so that a point means the same place on the screen
// whichever of the two is driven.
QRect countedFrame(QQuickWindow* window) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
  const QWindow* main = window->transientParent() ? window->transientParent() : window;
  return main->frameGeometry();
#else
  return window->frameGeometry();
#endif
}

// The offset of the window's content from the top-left corner of the frame points are counted from.
QPointF contentOffset(QQuickWindow* window) {
  return QPointF(window->geometry().topLeft() - countedFrame(window).topLeft());
}

QPointF toContent(QQuickWindow* window, QPointF point) { return point - contentOffset(window); }

// A type as people read it: QML's generated suffixes and Qt Quick's prefix dropped.
QString typeName(const QObject* object) {
  static const QRegularExpression generated(u"_QML(TYPE)?_\\d+$"_s);
  QString name = QString::fromLatin1(object->metaObject()->className());
  name.remove(generated);
  if (name.startsWith(u"QQuick"_s) && name.size() > 6) name = name.mid(6);
  const qsizetype scope = name.lastIndexOf(u"::"_s);
  return scope >= 0 ? name.mid(scope + 2) : name;
}

QQuickItem* topmostAt(QQuickItem* item, QPointF scenePoint) {
  const auto children = item->childItems();
  for (auto it = children.crbegin(); it != children.crend(); ++it) {
    QQuickItem* child = *it;
    if (!child->isVisible()) continue;
    if (QQuickItem* hit = topmostAt(child, scenePoint)) return hit;
  }
  const QPointF local = item->mapFromScene(scenePoint);
  return item->contains(local) ? item : nullptr;
}

bool isTextView(const QObject* object) {
  return object && (object->inherits("QQuickTextEdit") || object->inherits("QQuickTextInput"));
}

// Halves away from zero; none for what a 64-bit whole number cannot hold.
std::optional<std::int64_t> nearest(double value) {
  const double rounded = std::round(value);
  if (!std::isfinite(rounded) || std::abs(rounded) > 9.0e18) return std::nullopt;
  return std::int64_t(rounded);
}

struct KeyStroke {
  int key;
  QString text;
};

// The driver's key codes are the desktop's virtual key codes of the studio's shortcuts.
KeyStroke strokeOf(std::uint16_t code) {
  switch (code) {
    case 2:
      return {Qt::Key_D, u"d"_s};
    case 6:
      return {Qt::Key_Z, u"z"_s};
    case 14:
      return {Qt::Key_E, u"e"_s};
    case 15:
      return {Qt::Key_R, u"r"_s};
    case 17:
      return {Qt::Key_T, u"t"_s};
    case 36:
      return {Qt::Key_Return, u"\r"_s};
    case 37:
      return {Qt::Key_L, u"l"_s};
    case 40:
      return {Qt::Key_K, u"k"_s};
    case 45:
      return {Qt::Key_N, u"n"_s};
    case 46:
      return {Qt::Key_M, u"m"_s};
    case 125:
      return {Qt::Key_Down, QString()};
    case 126:
      return {Qt::Key_Up, QString()};
    case 49:
      return {Qt::Key_Space, u" "_s};
    case 51:
      return {Qt::Key_Backspace, QString(QChar(0x7f))};
    case 53:
      return {Qt::Key_Escape, QString(QChar(0x1b))};
    case 109:
      return {Qt::Key_F10, QString()};
    default:
      return {Qt::Key_unknown, QString()};
  }
}

ulong now() {
  return ulong(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

}  // namespace

QQuickWindow* Drive::drivenWindow() {
  QQuickWindow* main = nullptr;
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    auto* quick = qobject_cast<QQuickWindow*>(window);
    if (quick && quick->isVisible() && (quick->type() == Qt::Window || quick->type() == Qt::Dialog)) {
      main = quick;
      break;
    }
  }
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
  // Qt 6.8 and later show Qt Quick's own file dialog in a window of its own above the one it
  // opened from (a popup window, transient for it): while it is open, it is what a person sees and
  // types into, so it is driven. (Earlier Qt draws it inside the studio window, whose other
  // transient windows are not the person's to drive.)
  // Where no window manager moves the keyboard (a test's X server), the dialog's window takes it
  // while it is open, and the studio window takes it back once it has closed.
  static bool dialogHeldKeys = false;
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    auto* quick = qobject_cast<QQuickWindow*>(window);
    if (main && quick && quick != main && quick->isVisible() && quick->transientParent() == main) {
      if (QGuiApplication::focusWindow() != quick) quick->requestActivate();
      dialogHeldKeys = true;
      return quick;
    }
  }
  if (main && dialogHeldKeys) {
    dialogHeldKeys = false;
    if (QGuiApplication::focusWindow() != main) main->requestActivate();
  }
#endif
  return main;
}

namespace {

// Calls `take` with each item shown in the window and its shown part, in walk order. The walk
// starts above the content, at the window's root item, so that what shows in the overlay (popups,
// menus, sheets) is found too; it takes only what is shown: visible, not faded out, with some area
// inside the window and inside every clipping item around it.
template <class Take>
void walkShown(QQuickWindow* window, Take take) {
  QQuickItem* root = window->contentItem();
  if (!root) return;
  while (root->parentItem()) root = root->parentItem();
  struct Step {
    QQuickItem* item;
    QRectF clip;  // scene coordinates
  };
  std::deque<Step> queue{{root, QRectF(QPointF(0, 0), QSizeF(window->size()))}};
  int taken = 0;
  while (!queue.empty() && taken < 20'000) {
    const Step step = queue.front();
    queue.pop_front();
    ++taken;
    QQuickItem* item = step.item;
    if (!item->isVisible() || item->opacity() <= 0) continue;
    const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const QRectF shown = area.intersected(step.clip);
    if (item != root && !shown.isEmpty()) take(item, shown);
    const QRectF inner = item->clip() ? shown : step.clip;
    for (QQuickItem* child : item->childItems()) queue.push_back({child, inner});
  }
}

}  // namespace

std::vector<Drive::Element> Drive::controls(QQuickWindow* window) {
  std::vector<Element> found;
  walkShown(window, [&](QQuickItem* item, const QRectF&) {
    if (QAccessibleInterface* object = QAccessible::queryAccessibleInterface(item)) {
      const Element element{object};
      if (!object->state().invisible && controlRoles().contains(element.role())) found.push_back(element);
    }
  });
  return found;
}

QString Drive::controls(const QString& query) {
  QQuickWindow* window = drivenWindow();
  if (!window) return u"drive controls no window"_s;
  const QRect frame = countedFrame(window);
  QStringList lines;
  for (const auto& control : controls(window)) {
    const QString name = control.name();
    if (!query.isEmpty() && !name.contains(query, Qt::CaseInsensitive)) continue;
    const QPointF centre = control.frame().center();
    lines << u"drive control "_s + QString(control.role()).remove(u"AX"_s) + u" \""_s + name.left(60) + u"\" at "_s +
                 QString::number(std::int64_t(centre.x() - frame.left())) + u' ' +
                 QString::number(std::int64_t(centre.y() - frame.top()));
    if (lines.size() == 150) break;
  }
  return lines.isEmpty() ? u"drive controls none"_s : lines.join(u'\n');
}

namespace {

// A frame in the window's coordinates, its corners rounded outwards: "from LEFT TOP to RIGHT BOTTOM".
QString corners(const QRectF& frame) {
  return u"from "_s + QString::number(std::int64_t(std::floor(frame.left()))) + u' ' +
         QString::number(std::int64_t(std::floor(frame.top()))) + u" to "_s +
         QString::number(std::int64_t(std::ceil(frame.right()))) + u' ' +
         QString::number(std::int64_t(std::ceil(frame.bottom())));
}

// Where a text's words lie in the scene: in its item, by its alignment, inside the part shown.
QRectF wordsShown(QQuickItem* text, const QRectF& shown) {
  return text->mapRectToScene(text->boundingRect()).intersected(shown);
}

// Whether a text draws fewer than all of its words: Qt elided it or left lines out past its last
// one, or a clipping item around it hides part of a line (a list scrolled hides whole rows, and
// its clip is no cut). Qt marks a one-line title laid out a fraction of a point wider than its
// item as truncated though it draws the whole of it, as wide as the words are: that is whole.
bool cutShort(QQuickItem* text) {
  const qreal full = text->implicitWidth();
  const qreal drawn = text->property("contentWidth").toReal();
  if (text->property("truncated").toBool() && (text->property("lineCount").toInt() > 1 || drawn < full - 0.5))
    return true;
  QRectF clip;
  for (QQuickItem* up = text->parentItem(); up; up = up->parentItem()) {
    if (!up->clip() || up->inherits("QQuickFlickable"))
      continue;
    const QRectF area = up->mapRectToScene(QRectF(0, 0, up->width(), up->height()));
    clip = clip.isNull() ? area : clip.intersected(area);
  }
  if (clip.isNull()) return false;
  const QRectF words = text->mapRectToScene(text->boundingRect());
  return words.left() < clip.left() - 1 || words.right() > clip.right() + 1;
}

// Whether a scrolling area shows a scroll bar along `orientation`: one of its own (attached to it,
// or beside it in its parent, as a scroll view or a view that ties a bar to its area holds it)
// that is shown, not turned off, and smaller than its track. A bar faded out until the pointer
// comes counts: it shows where the pointer goes.
bool scrollBarShows(const QQuickItem* area, Qt::Orientation orientation) {
  const auto bar = [orientation](const QQuickItem* item) {
    if (!item->inherits("QQuickScrollBar") && !item->inherits("QQuickScrollIndicator")) return false;
    if (!item->isVisible() || item->property("orientation").toInt() != orientation) return false;
    // ScrollBar.AlwaysOff is 1; an indicator has no policy.
    const QVariant policy = item->property("policy");
    return (!policy.isValid() || policy.toInt() != 1) && item->property("size").toReal() < 0.999;
  };
  for (const QQuickItem* holder : {area, static_cast<const QQuickItem*>(area->parentItem())}) {
    if (!holder) continue;
    for (const QQuickItem* child : holder->childItems())
      if (bar(child)) return true;
  }
  return false;
}

// Whether part of an item lies past the view of a scrolling area around it that clips it and
// shows no scroll bar that way: a person sees no sign that there is more, and only a wheel they
// have no reason to turn brings it into view.
bool hiddenUnscrolled(const QQuickItem* item, const QRectF& frame) {
  for (const QQuickItem* up = item->parentItem(); up; up = up->parentItem()) {
    if (!up->clip() || !up->inherits("QQuickFlickable")) continue;
    const QRectF view = up->mapRectToScene(QRectF(0, 0, up->width(), up->height()));
    const bool down = frame.top() < view.top() - 1 || frame.bottom() > view.bottom() + 1;
    const bool across = frame.left() < view.left() - 1 || frame.right() > view.right() + 1;
    if ((down && !scrollBarShows(up, Qt::Vertical)) || (across && !scrollBarShows(up, Qt::Horizontal))) return true;
  }
  return false;
}

}  // namespace

QString Drive::frames(const QString& query) {
  QQuickWindow* window = drivenWindow();
  if (!window) return u"drive frames no window"_s;
  const QPointF corner = countedFrame(window).topLeft();
  QStringList lines;
  const auto line = [&](const QString& role, const QString& name, const QRectF& frame) {
    lines << u"drive frame "_s + role + u" \""_s + name.left(60) + u"\" "_s + corners(frame);
  };
  walkShown(window, [&](QQuickItem* item, const QRectF& shown) {
    const QRectF inWindow(window->mapToGlobal(shown.topLeft()), shown.size());
    // A text is also listed as the words it draws.
    if (item->inherits("QQuickText")) {
      const QString text = item->property("text").toString().simplified();
      const QRectF drawn = wordsShown(item, shown);
      if (!text.isEmpty() && text.contains(query, Qt::CaseInsensitive) && !drawn.isEmpty())
        line(u"Text"_s, text, QRectF(window->mapToGlobal(drawn.topLeft()), drawn.size()).translated(-corner));
    }
    QAccessibleInterface* object = QAccessible::queryAccessibleInterface(item);
    if (!object || object->state().invisible) return;
    const Element element{object};
    const QString name = element.name();
    if (name.isEmpty() || !name.contains(query, Qt::CaseInsensitive)) return;
    // The part shown: what a clipping item around it hides (a list scrolled) is left out.
    const QRectF frame = element.frame().intersected(inWindow).translated(-corner);
    if (!frame.isEmpty()) line(QString(element.role()).remove(u"AX"_s), name, frame);
  });
  return lines.isEmpty() ? u"drive frames none"_s : lines.join(u'\n');
}

QString Drive::layout() {
  QQuickWindow* window = drivenWindow();
  if (!window) return u"drive layout no window"_s;
  const QPointF corner = countedFrame(window).topLeft();
  QHash<const QQuickItem*, int> numbers;
  QStringList lines;
  walkShown(window, [&](QQuickItem* item, const QRectF& shown) {
    QAccessibleInterface* object = QAccessible::queryAccessibleInterface(item);
    const bool accessible = object && !object->state().invisible;
    const QString role = accessible ? Element{object}.role() : QString();
    const bool text = item->inherits("QQuickText");
    if (!text && !controlRoles().contains(role) && role != u"AXStaticText"_s) return;
    QString name;
    QRectF frame;
    // The whole of it, in the scene, where the part shown is all that is listed.
    QRectF whole = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    if (text) {
      // A text stands where it draws its words, not across the whole of its item.
      name = item->property("text").toString().simplified();
      if (name.isEmpty()) return;
      whole = item->mapRectToScene(item->boundingRect());
      frame = wordsShown(item, shown);
      frame.moveTopLeft(window->mapToGlobal(frame.topLeft()));
    } else {
      name = Element{object}.name();
      frame = Element{object}.frame().intersected(QRectF(window->mapToGlobal(shown.topLeft()), shown.size()));
    }
    if (frame.isEmpty()) return;
    const int number = int(numbers.size()) + 1;
    numbers.insert(item, number);
    // The nearest listed item it lies in, and the layer it belongs to: 0 for the window's content,
    // else the number of the popup (menu, tip, sheet) in the overlay that holds it.
    int within = 0;
    for (const QQuickItem* up = item->parentItem(); up && !within; up = up->parentItem()) within = numbers.value(up);
    int layer = 0;
    for (const QQuickItem* up = item; up && up->parentItem(); up = up->parentItem())
      if (up->parentItem()->inherits("QQuickOverlay")) layer = int(up->parentItem()->childItems().indexOf(up)) + 1;
    const QString shownRole = text && !controlRoles().contains(role) ? u"Text"_s : QString(role).remove(u"AX"_s);
    lines << u"drive layout "_s + QString::number(number) + u' ' + QString::number(within) + u' ' +
                 QString::number(layer) + u' ' + shownRole + u" \""_s + name.left(60) + u"\" "_s +
                 corners(frame.translated(-corner)) + (text && cutShort(item) ? u" cut"_s : QString()) +
                 (hiddenUnscrolled(item, whole) ? u" unseen"_s : QString());
  });
  return lines.isEmpty() ? u"drive layout none"_s : lines.join(u'\n');
}

QString Drive::texts(const QString& query) {
  QQuickWindow* window = drivenWindow();
  if (!window) return u"drive texts no window"_s;
  const QRect frame = countedFrame(window);
  QStringList lines;
  walkShown(window, [&](QQuickItem* item, const QRectF& shown) {
    if (lines.size() == 150 || !item->inherits("QQuickText")) return;
    const QString text = item->property("text").toString().simplified();
    if (text.isEmpty() || (!query.isEmpty() && !text.contains(query, Qt::CaseInsensitive))) return;
    const QPoint centre = window->mapToGlobal(shown.center().toPoint());
    // A text that does not fit its item (elided or cut at its last line) says so.
    lines << u"drive text \""_s + text.left(60) + u"\" at "_s + QString::number(centre.x() - frame.left()) + u' ' +
                 QString::number(centre.y() - frame.top()) + (cutShort(item) ? u" cut"_s : QString());
  });
  return lines.isEmpty() ? u"drive texts none"_s : lines.join(u'\n');
}

bool Drive::press(const QString& text) {
  const QStringList parts = text.split(u'#');
  QString name = text;
  qint64 ordinal = 1;
  if (parts.size() >= 2 && !parts.last().isEmpty()) {
    bool ok = false;
    const qint64 n = parts.last().toLongLong(&ok);
    if (ok) {
      ordinal = n;
      name = parts.mid(0, parts.size() - 1).join(u'#');
    }
  }
  QQuickWindow* window = drivenWindow();
  if (!window) return false;
  std::vector<Element> candidates;
  for (const auto& control : controls(window))
    if (control.name().compare(name, Qt::CaseInsensitive) == 0) candidates.push_back(control);
  if (ordinal < 1 || ordinal > qint64(candidates.size())) return false;
  return candidates[std::size_t(ordinal - 1)].press();
}

QString Drive::hit(QPointF point) {
  QQuickWindow* window = drivenWindow();
  if (!window || !window->contentItem()) return u"no window"_s;
  QQuickItem* item = topmostAt(window->contentItem(), toContent(window, point));
  if (!item) return u"nothing"_s;
  QStringList names;
  for (QQuickItem* at = item; at && names.size() < 4; at = at->parentItem()) names << typeName(at);
  return names.join(u" < "_s);
}

void Drive::key(std::uint16_t code, bool command, bool shift) {
  QQuickWindow* window = drivenWindow();
  if (!window) return;
  const KeyStroke stroke = strokeOf(code);
  const Qt::KeyboardModifiers modifiers =
      (command ? Qt::ControlModifier : Qt::NoModifier) | (shift ? Qt::ShiftModifier : Qt::NoModifier);
  // A key with the command modifier goes to the shortcuts first, as a menu's key equivalent would
  // take it; a text field that keeps it for itself (its own undo) gets it as a key press.
  if (command &&
      QWindowSystemInterface::handleShortcutEvent(window, now(), stroke.key, modifiers, 0, code, 0, stroke.text))
    return;
  QWindowSystemInterface::handleExtendedKeyEvent(window, now(), QEvent::KeyPress, stroke.key, modifiers, 0, code, 0,
                                                 stroke.text);
  QWindowSystemInterface::handleExtendedKeyEvent(window, now(), QEvent::KeyRelease, stroke.key, modifiers, 0, code, 0,
                                                 stroke.text);
}

std::pair<int, int> Drive::selection(const QQuickItem* field) {
  const int start = field->property("selectionStart").toInt();
  const int end = field->property("selectionEnd").toInt();
  if (!field->inherits("QQuickTextInput")) return {start, end - start};
  // A single-line field's selectionStart and selectionEnd are brought up to date only by what it
  // counts as a selection change, which an undo that puts a selection back is not; its cursor and
  // selected text always are. The selection lies on one side of the cursor.
  const int cursor = field->property("cursorPosition").toInt();
  const QString chosen = field->property("selectedText").toString();
  const auto length = int(chosen.size());
  if (length == 0) return {cursor, 0};
  const QString text = field->property("text").toString();
  const bool before = cursor >= length && QStringView(text).mid(cursor - length, length) == chosen;
  const bool after = QStringView(text).mid(cursor, length) == chosen;
  if (before && (!after || start == cursor - length)) return {cursor - length, length};
  if (after) return {cursor, length};
  return {start, end - start};
}

QString Drive::focusLine() {
  QQuickWindow* window = drivenWindow();
  QQuickItem* focus = window ? window->activeFocusItem() : nullptr;
  QString selected = u"-"_s;
  if (isTextView(focus)) {
    const auto [start, length] = selection(focus);
    selected = u"{"_s + QString::number(start) + u", "_s + QString::number(length) + u"}"_s;
  }
  return u"drive focus "_s + (focus ? typeName(focus) : u"none"_s) + u" key="_s +
         (window && QGuiApplication::focusWindow() == window ? u"true"_s : u"false"_s) + u" active="_s +
         (QGuiApplication::applicationState() == Qt::ApplicationActive ? u"true"_s : u"false"_s) + u" selected="_s +
         selected;
}

bool Drive::type(const QString& text) {
  QQuickWindow* window = drivenWindow();
  QQuickItem* focus = window ? window->activeFocusItem() : nullptr;
  // A read-only field takes no typing; saying it typed would be false.
  if (!isTextView(focus) || focus->property("readOnly").toBool()) return false;
  // In place of the selected range, as typing would.
  const auto [start, length] = selection(focus);
  if (length > 0) QMetaObject::invokeMethod(focus, "remove", Q_ARG(int, start), Q_ARG(int, start + length));
  return QMetaObject::invokeMethod(focus, "insert", Q_ARG(int, start), Q_ARG(QString, text));
}

std::optional<QString> Drive::place(double seconds, DriveCanvas& canvas) {
  QQuickWindow* window = canvas.canvasWindow();
  if (!window) return u"drive where no window"_s;
  const double frame = std::trunc(seconds * frameRate);
  const double x = (frame - canvas.origin()) / canvas.framesPerPoint() + laneHeaders;
  QStringList lanes;
  for (const auto& lane : canvas.lanes()) {
    const QPointF point = canvas.toWindow({x, lane.y + lane.height * 0.5});
    const auto px = nearest(point.x());
    const auto py = nearest(point.y());
    if (!px || !py) return std::nullopt;
    lanes << lane.kind + u'=' + QString::number(*px) + u',' + QString::number(*py);
  }
  const bool shown = x >= laneHeaders && x <= laneHeaders + std::max(canvas.width() - laneHeaders - 10, 0.0);
  QString time = QString::number(seconds, 'g', 17);
  // The shortest text that reads back as the same number, a whole number keeping ".0".
  for (int digits = 1; digits <= 17; ++digits) {
    const QString candidate = QString::number(seconds, 'g', digits);
    if (candidate.toDouble() == seconds) {
      time = candidate;
      break;
    }
  }
  if (!time.contains(u'.') && !time.contains(u'e') && !time.contains(u"inf"_s) && !time.contains(u"nan"_s))
    time += u".0"_s;
  return u"drive where "_s + time + u' ' + lanes.join(u' ') + u" shown="_s + (shown ? u"yes"_s : u"no"_s);
}

QCoro::Task<QString> Drive::swipe(double distance, DriveCanvas* canvas) {
  QPointer<DriveCanvas> guard(canvas);
  auto samples = std::make_shared<std::vector<double>>();
  canvas->setOnFrame([guard, samples] {
    if (guard) samples->push_back(guard->origin());
  });
  const double before = canvas->origin();
  const double step = std::round(distance / -24.0);
  const int amount =
      int(std::clamp(step, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
  for (int i = 0; i < 24; ++i) {
    if (guard) guard->scrollWheel(amount);
    co_await QCoro::sleepFor(16ms);
  }
  co_await QCoro::sleepFor(1s);
  if (guard) guard->setOnFrame({});
  int back = 0;
  for (std::size_t i = 1; i < samples->size(); ++i) back += ((*samples)[i] - (*samples)[i - 1]) * distance < -0.5;
  const double after = guard ? guard->origin() : before;
  co_return u"drive swiped "_s + QString::number(std::int64_t(std::trunc(distance))) + u" frames="_s +
      QString::number(samples->size()) + u" back="_s + QString::number(back) + u" start_s="_s +
      QString::asprintf("%.2f", before / frameRate) + u"->"_s +
      QString::asprintf("%.2f", after / frameRate);
}

QCoro::Task<> Drive::drag(QPointF from, QPointF to) {
  QPointer<QQuickWindow> window = drivenWindow();
  if (!window || !window->contentItem()) co_return;
  // The press goes to what lies under the start, and that keeps every later event of the drag
  // (the window's own grab). A text view is never handed the drag directly: its events are
  // queued like any other input.
  const bool direct = !isTextView(topmostAt(window->contentItem(), toContent(window, from)));
  auto send = [&](QPointF point, QEvent::Type type, Qt::MouseButtons buttons) {
    if (!window) return;
    const QPointF local = toContent(window, point);
    const QPointF global = window->mapToGlobal(local);
    // A move names no button: a move naming the held one reads as a new press to Qt Quick, which
    // would hand the drag to whatever lies under the pointer on the first step.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    if (direct)
      QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
          window, now(), local, global, buttons, button, type);
    else
      QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
          window, now(), local, global, buttons, button, type);
  };
  send(from, QEvent::MouseButtonPress, Qt::LeftButton);
  // A drag that does not move is a click: released at once, so that a window busy drawing frames
  // between the steps cannot hold it into a long press.
  for (int k = 1; k <= 24 && from != to; ++k) {
    co_await QCoro::sleepFor(16ms);
    send(from + (to - from) * (k / 24.0), QEvent::MouseMove, Qt::LeftButton);
  }
  send(to, QEvent::MouseButtonRelease, Qt::NoButton);
}

}  // namespace Corvane
