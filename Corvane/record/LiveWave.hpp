#pragma once

#include "FrameItem.hpp"
#include "RecordData.hpp"
#include "VoiceHistory.hpp"

#include <QColor>
#include <QMarginsF>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>

namespace Corvane {



// The last seconds of the voice as thin rounded bars along a centre line, scrolling left at the
// display's rate while a new bar arrives every 0.05 s: at every frame it reads the model's
// voice history and lays the bars at the scroll phase, all in one geometry node. `still` stops
// the frames (the wave stays as last drawn). Two looks: a thin "ribbon" and a wide "full" panel.
// The screens draw it in a layer (`layer.enabled`), whose renderer goes with the item: Qt 6.4's
// renderer keeps every batch it ever made in a pool, each with the largest vertex buffer it ever
// held, and a wave's 12,000 vertices, changed at every frame, moved at each change into another
// of the window's pooled batches, so that over a day of takes more and more of them held a
// wave's 140 KB (twice: the driver's copy and Qt's).
class LiveWave : public FrameItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(Corvane::RecordData* record READ data WRITE setData NOTIFY dataChanged)
  Q_PROPERTY(bool full READ full WRITE setFull NOTIFY lookChanged)
  Q_PROPERTY(bool recording READ recording WRITE setRecording NOTIFY lookChanged)
  Q_PROPERTY(bool still READ still WRITE setStill NOTIFY stillChanged)
  Q_PROPERTY(QColor recordingColor MEMBER recordingColor_ NOTIFY lookChanged)
  Q_PROPERTY(QColor restColor MEMBER restColor_ NOTIFY lookChanged)
  Q_PROPERTY(QColor lineColor MEMBER lineColor_ NOTIFY lookChanged)
  // Frames drawn so far (read by tests and the benchmark; not notified).
  Q_PROPERTY(int drawn READ drawn)
 public:
  using Time = VoiceHistory::Time;

  explicit LiveWave(QQuickItem* parent = nullptr);

  RecordData* data() const { return data_; }
  void setData(RecordData* data);
  bool full() const { return full_; }
  void setFull(bool full);
  bool recording() const { return recording_; }
  void setRecording(bool recording);
  bool still() const { return !running(); }
  void setStill(bool still);
  int drawn() const { return drawn_; }

  // The scroll phase: none newest gives 0; else the time since the newest bar over 0.05 s,
  // within 0 … 1.
  static double phase(const std::optional<Time>& newest, Time now);
  // The insets around the canvas: 8 above and below for the ribbon, 48 at the sides when full.
  static QMarginsF insets(bool full);
  static qreal barWidth(bool full) { return full ? 3 : 2; }
  // The bars in a canvas w × h (origin top left): bar i centred at s × (i − phase) with s = w /
  // (n − 1), half-height (h / 2) × height × 0.5; nothing with fewer than two heights. Bars are
  // cut to the canvas widened by half a bar on each side (those wholly outside are left out).
  static std::vector<QRectF> bars(const std::vector<double>& heights, double phase, qreal w, qreal h, bool full);

  // The wall clock the phase is read against (tests put their own here).
  static std::function<Time()>& wallClock();

 Q_SIGNALS:
  void dataChanged();
  void lookChanged();
  void stillChanged();

 protected:
  void frame(double at) override;
  QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
  void geometryChange(const QRectF& now, const QRectF& before) override;

 private:
  QPointer<RecordData> data_;
  bool full_ = false;
  bool recording_ = false;
  QColor recordingColor_ = Qt::red, restColor_ = Qt::gray, lineColor_ = Qt::lightGray;
  VoiceHistory shown_;
  double phase_ = 0;
  int drawn_ = 0;
};

}  // namespace Corvane
