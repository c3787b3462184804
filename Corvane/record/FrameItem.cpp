/*
 * Turns a window's afterAnimating signal into calls of frame(). Changes of running, scene or
 * visibility all go through rewire(), which keeps at most one connection, and step() requests the
 * next frame after each one.
 */
#include "FrameItem.hpp"

#include <chrono>

namespace Corvane {

FrameItem::FrameItem(QQuickItem* parent) : QQuickItem(parent) {}

FrameItem::~FrameItem() { QObject::disconnect(frames_); }

std::function<double()>& FrameItem::clock() {
  static std::function<double()> now = [] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  };
  return now;
}

void FrameItem::setRunning(bool running) {
  if (running_ == running) return;
  running_ = running;
  Q_EMIT runningChanged();
  rewire();
}

void FrameItem::itemChange(ItemChange change, const ItemChangeData& data) {
  QQuickItem::itemChange(change, data);
  if (change == ItemSceneChange || change == ItemVisibleHasChanged) rewire();
}

void FrameItem::rewire() {
  QQuickWindow* target = running_ && isVisible() ? window() : nullptr;
  // The connection is compared too, because wired_ becomes null by itself when its window is
  // destroyed.
  if (target == wired_ && static_cast<bool>(frames_) == (target != nullptr)) return;
  QObject::disconnect(frames_);
  frames_ = {};
  wired_ = target;
  if (!target) return;
  frames_ = connect(target, &QQuickWindow::afterAnimating, this, &FrameItem::step);
  began();
  // Starts the chain; an idle window would otherwise not emit the signal.
  target->update();
}

void FrameItem::step() {
  frame(clock()());
  // Checked after frame(), which may have stopped the item.
  if (wired_) wired_->update();
}

}  // namespace Corvane

#include "moc_FrameItem.cpp"
