#pragma once

#include "DriveDesk.hpp"

#include <QAccessibleInterface>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QQuickWindow>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <qcoro/qcorotask.h>
#include <vector>

namespace Corvane {

// The automation driver: another process of the same user operates the window through command
// lines sent on the session bus ("app.corvane.Corvane.drive") and reads the answers, lines
// beginning "drive", on standard output. Everything runs on the main thread.
struct Drive {
  // One object of the accessibility tree, read by what it says of itself.
  struct Element {
    QAccessibleInterface* object = nullptr;

    QString role() const;  // "AXButton", "AXTextField", ...
    QString name() const;
    QRectF frame() const;  // screen coordinates
    std::vector<Element> children() const;
    bool press() const;  // its own press action; false when it has none
  };

  static QString name() { return QStringLiteral("app.corvane.Corvane.drive"); }

  // Listens on the session bus and prints "drive ready". The desk must outlive the process.
  static void start(DriveDesk* desk);
  // Performs one command line and prints its reply.
  static QCoro::Task<> run(QString line, DriveDesk* desk);
  static QString status(const DriveDesk& desk);
  static QString statusText(const DriveEpisode& episode);

  // Where replies go: standard output, flushed at once, unless a test says otherwise.
  static void setOutput(std::function<void(const QString&)> output);
  static void reply(const QString& text);

  // The words of a line: parts between blanks (U+0020), empty ones dropped.
  static QStringList words(const QString& line);
  static std::optional<double> number(const QString& word);
  static std::optional<std::uint16_t> keyCode(const QString& word);

  // Primitives, on the driven window: the first visible top-level window that can be main, or a
  // window open above it (Qt Quick's file dialog on Qt 6.8 and later).
  static QQuickWindow* drivenWindow();
  static std::vector<Element> controls(QQuickWindow* window);
  static QString controls(const QString& query);
  // The texts shown whose words hold the query, as a person reads them on the screen.
  static QString texts(const QString& query);
  // Every shown element of the accessibility tree, of any role, whose name holds the query, with
  // the corners of its frame: "drive frame ROLE "NAME" from LEFT TOP to RIGHT BOTTOM".
  static QString frames(const QString& query);
  // Every shown text (where it draws its words) and control, each on a line "drive layout ITEM
  // WITHIN LAYER ROLE "NAME" from LEFT TOP to RIGHT BOTTOM": its number, the number of the nearest
  // listed item it lies in (0 for none) and of the popup it shows in (0 for the window's content).
  static QString layout();
  static bool press(const QString& text);
  static QString hit(QPointF point);
  static void key(std::uint16_t code, bool command, bool shift = false);
  static QString focusLine();
  // A focused text view's selection as it stands: its start and length.
  static std::pair<int, int> selection(const QQuickItem* field);
  static bool type(const QString& text);
  // None when a lane's point lies beyond what a whole number holds.
  static std::optional<QString> place(double seconds, DriveCanvas& canvas);
  static QCoro::Task<QString> swipe(double distance, DriveCanvas* canvas);
  static QCoro::Task<> drag(QPointF from, QPointF to);
};

}  // namespace Corvane
