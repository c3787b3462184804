#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <functional>

namespace Corvane {

// An item that does some work at every display frame while `running` is set, it is visible and
// it is in a window: the window's frame (its animation step) calls frame() with the frame's
// date and the next frame is asked for. Otherwise nothing is connected, so an idle screen draws
// no frames. Main thread only.
class FrameItem : public QQuickItem {
  Q_OBJECT
  Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
 public:
  explicit FrameItem(QQuickItem* parent = nullptr);
  ~FrameItem() override;

  bool running() const { return running_; }
  void setRunning(bool running);
  // Whether frames arrive now.
  bool ticking() const { return static_cast<bool>(frames_); }

  // The frame clock in seconds (steady); tests put a clock of their own here.
  static std::function<double()>& clock();

 Q_SIGNALS:
  void runningChanged();

 protected:
  // One display frame; `at` is the clock's reading.
  virtual void frame(double at) = 0;
  // Frames have just begun (the item came into a window, was shown or set running).
  virtual void began() {}
  void itemChange(ItemChange change, const ItemChangeData& data) override;

 private:
  void rewire();
  void step();

  bool running_ = true;
  QPointer<QQuickWindow> wired_;
  QMetaObject::Connection frames_;
};

}  // namespace Corvane
