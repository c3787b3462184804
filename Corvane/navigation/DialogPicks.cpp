#include "DialogPicks.hpp"

#include "ByteCount.hpp"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace Corvane {

namespace {

// The first shown item beneath `item` (itself included) that the test holds for.
QQuickItem* findShown(QQuickItem* item, const std::function<bool(QQuickItem*)>& test) {
  if (!item || !item->isVisible()) return nullptr;
  if (test(item)) return item;
  for (QQuickItem* child : item->childItems())
    if (QQuickItem* found = findShown(child, test)) return found;
  return nullptr;
}

// The first shown item that the test holds for in `window` or, on Qt 6.8 and later, which show Qt
// Quick's own dialog in a window of its own, in a window open above it.
QQuickItem* findInDialog(QQuickWindow* window, const std::function<bool(QQuickItem*)>& test) {
  if (!window) return nullptr;
  if (QQuickItem* found = findShown(window->contentItem(), test)) return found;
  for (QWindow* other : QGuiApplication::topLevelWindows()) {
    auto* quick = qobject_cast<QQuickWindow*>(other);
    if (quick && quick != window && quick->transientParent() == window && quick->isVisible())
      if (QQuickItem* found = findShown(quick->contentItem(), test)) return found;
  }
  return nullptr;
}

QObject* modelOf(QQuickItem* list) { return list ? list->property("model").value<QObject*>() : nullptr; }

QVariant entry(QQuickItem* list, int row, const char* role) {
  QVariant value;
  if (QObject* model = modelOf(list))
    QMetaObject::invokeMethod(model, "get", Q_RETURN_ARG(QVariant, value), Q_ARG(int, row),
                              Q_ARG(QString, QString::fromLatin1(role)));
  return value;
}

}  // namespace

DialogPicks::~DialogPicks() { stop(); }

QQuickItem* DialogPicks::fileList(QQuickWindow* window) {
  return findInDialog(window, [](QQuickItem* item) {
    // The folder dialog's list is drawn as the file dialog's.
    return item->objectName() == QLatin1String("fileDialogListView") ||
           item->objectName() == QLatin1String("folderDialogListView");
  });
}

QQuickItem* DialogPicks::pathBar(QQuickWindow* window) {
  return findInDialog(window, [](QQuickItem* item) { return item->inherits("QQuickFolderBreadcrumbBar"); });
}

bool DialogPicks::follow(QQuickWindow* window, bool several) {
  stop();
  list_ = fileList(window);
  if (!list_) return false;
  // The clicks on the list come to the window it is drawn in.
  window_ = list_->window();
  several_ = several;
  bar_ = pathBar(window);
  paint();
  connections_ << connect(window, &QQuickWindow::paletteChanged, this, &DialogPicks::paint);
  if (auto* content = list_->property("contentItem").value<QQuickItem*>())
    // Rows come as the list scrolls and the folder changes; their labels are bound once made.
    connections_ << connect(content, &QQuickItem::childrenChanged, this,
                            [this] { QTimer::singleShot(0, this, &DialogPicks::writeSizes); });
  writeSizes();
  if (!several_) return true;
  if (window_) window_->installEventFilter(this);
  connections_ << connect(list_, SIGNAL(currentIndexChanged()), this, SLOT(currentMoved()));
  if (auto* content = list_->property("contentItem").value<QQuickItem*>())
    connections_ << connect(content, &QQuickItem::childrenChanged, this, &DialogPicks::drawPicks);
  if (QObject* model = modelOf(list_))
    connections_ << connect(model, SIGNAL(folderChanged()), this, SLOT(currentMoved()));
  currentMoved();
  return true;
}

void DialogPicks::stop() {
  for (const auto& connection : connections_) disconnect(connection);
  connections_.clear();
  if (window_) window_->removeEventFilter(this);
}

QList<QUrl> DialogPicks::picked(const QList<QUrl>& selected) const {
  if (!several_ || !list_ || selected.size() != 1) return selected;
  // The dialog answers with its current file; a path typed into its path field is another one.
  int row = -1;
  for (int r = 0, count = rows(); r < count && row < 0; ++r)
    if (file(r) == selected.front()) row = r;
  if (row < 0 || (!picks_.contains(row) && row != clickedRow_)) return selected;
  QList<int> rows = picks_;
  std::sort(rows.begin(), rows.end());
  QList<QUrl> files;
  for (const int r : rows) files << file(r);
  return files;
}

bool DialogPicks::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && list_ && list_->isVisible()) {
    const auto* press = static_cast<QMouseEvent*>(event);
    const QPointF at = list_->mapFromScene(press->scenePosition());
    if (press->button() == Qt::LeftButton && list_->contains(at)) {
      int row = -1;
      QMetaObject::invokeMethod(list_, "indexAt", Q_RETURN_ARG(int, row),
                                Q_ARG(qreal, at.x() + list_->property("contentX").toReal()),
                                Q_ARG(qreal, at.y() + list_->property("contentY").toReal()));
      if (row >= 0) clicked(row, press->modifiers());
    }
  }
  return QObject::eventFilter(watched, event);
}

void DialogPicks::clicked(int row, Qt::KeyboardModifiers modifiers) {
  clickedRow_ = row;
  if (isFolder(row)) {
    picks_.clear();
    anchor_ = -1;
  } else if (modifiers & Qt::ControlModifier) {
    if (!picks_.removeOne(row)) picks_ << row;
    anchor_ = row;
  } else if ((modifiers & Qt::ShiftModifier) && anchor_ >= 0) {
    picks_.clear();
    for (int r = std::min(anchor_, row); r <= std::max(anchor_, row); ++r)
      if (!isFolder(r)) picks_ << r;
  } else {
    picks_ = {row};
    anchor_ = row;
  }
  drawPicks();
}

void DialogPicks::currentMoved() {
  // A click has been told already; the keys and a new folder move the current row alone.
  const int current = list_ ? list_->property("currentIndex").toInt() : -1;
  if (current >= 0 && current == clickedRow_) return;
  clickedRow_ = -1;
  picks_.clear();
  anchor_ = -1;
  if (current >= 0 && current < rows() && !isFolder(current)) {
    picks_ << current;
    anchor_ = current;
  }
  drawPicks();
}

void DialogPicks::drawPicks() {
  auto* content = list_ ? list_->property("contentItem").value<QQuickItem*>() : nullptr;
  if (!content || !several_) return;
  for (QQuickItem* row : content->childItems()) {
    const QVariant index = row->property("index");
    // Written as QML writes it, so that the row's own binding to the current row goes.
    if (index.isValid() && row->property("highlighted").isValid())
      QQmlProperty::write(row, QStringLiteral("highlighted"), picks_.contains(index.toInt()));
  }
}

void DialogPicks::writeSizes() {
  auto* content = list_ ? list_->property("contentItem").value<QQuickItem*>() : nullptr;
  if (!content) return;
  for (QQuickItem* row : content->childItems()) {
    const QVariant size = row->property("fileSize");
    if (!size.isValid()) continue;
    const auto bytes = size.toLongLong();
    // The row's size label is the text that reads as Qt's size of the file, in its own locale.
    std::function<void(QQuickItem*)> rewrite = [&](QQuickItem* item) {
      const QVariant text = item->property("text");
      const QVariant locale = item->property("locale");
      const QLocale shown = locale.isValid() ? locale.value<QLocale>() : QLocale();
      if (text.isValid() && text.toString() == shown.formattedDataSize(bytes))
        QQmlProperty::write(item, QStringLiteral("text"), byteCount(bytes));
      for (QQuickItem* child : item->childItems()) rewrite(child);
    };
    rewrite(row);
  }
}

void DialogPicks::paint() {
  // Qt's path bar leaves its ground white; the studio's palette gives it the base colour.
  auto* ground = bar_ ? bar_->property("background").value<QQuickItem*>() : nullptr;
  auto* palette = bar_ ? bar_->property("palette").value<QObject*>() : nullptr;
  if (ground && palette) QQmlProperty::write(ground, QStringLiteral("color"), palette->property("base"));
  // Its rows draw a picked file's name in the highlight's text colour over a faint tint of the
  // highlight: in the label's own colour it reads in both looks.
  if (auto* rows = list_ ? list_->property("palette").value<QObject*>() : nullptr)
    rows->setProperty("highlightedText", rows->property("text"));
}

int DialogPicks::rows() const {
  QObject* model = modelOf(list_);
  return model ? model->property("count").toInt() : 0;
}

QUrl DialogPicks::file(int row) const { return entry(list_, row, "fileUrl").toUrl(); }

bool DialogPicks::isFolder(int row) const { return entry(list_, row, "fileIsDir").toBool(); }

}  // namespace Corvane

#include "moc_DialogPicks.cpp"
