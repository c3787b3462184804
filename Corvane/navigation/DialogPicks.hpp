#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQuickItem;
class QQuickWindow;

namespace Corvane {

// What the window adds to Qt Quick's own file dialog, the one shown where no desktop portal
// answers: Qt 6.4 draws it for one file at a time and its path bar on a white ground whatever
// the palette. While it follows an open dialog, a click on a file picks that file alone,
// Ctrl+click adds or takes off one file and Shift+click picks the files from the last one
// clicked; picked rows are drawn highlighted. The path bar is given the palette's base colour and
// picked rows keep the label's colour, so that both read in the light and the dark look; the
// folder dialog, which shares its list and path bar, is given the same colours. Each row's size
// is written as the studio writes sizes (1000-based, `byteCount`), not in Qt's KiB and MiB. Main
// thread; one dialog at a time.
class DialogPicks : public QObject {
  Q_OBJECT
  QML_ELEMENT
 public:
  using QObject::QObject;
  ~DialogPicks() override;

  // Follows the open file dialog in the window, for several files when `several`; gives whether
  // an open one was found there.
  Q_INVOKABLE bool follow(QQuickWindow* window, bool several);
  Q_INVOKABLE void stop();
  // The files to answer with when the dialog was accepted with `selected`: those picked while
  // following for several files (in the folder's order), else `selected`.
  Q_INVOKABLE QList<QUrl> picked(const QList<QUrl>& selected) const;

  // The list and the path bar of the open file (or folder) dialog of the window (in it, or on Qt 6.8
  // and later in the window the dialog opens above it); none without one.
  static QQuickItem* fileList(QQuickWindow* window);
  static QQuickItem* pathBar(QQuickWindow* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private Q_SLOTS:
  void currentMoved();

 private:
  void clicked(int row, Qt::KeyboardModifiers modifiers);
  void drawPicks();
  void writeSizes();
  void paint();
  int rows() const;
  QUrl file(int row) const;
  bool isFolder(int row) const;

  QPointer<QQuickWindow> window_;
  QPointer<QQuickItem> list_;
  QPointer<QQuickItem> bar_;
  bool several_ = false;
  QList<int> picks_;
  int anchor_ = -1;
  int clickedRow_ = -1;
  QList<QMetaObject::Connection> connections_;
};

}  // namespace Corvane
