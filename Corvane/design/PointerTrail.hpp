#pragma once

#include <QPointF>
#include <QSizeF>
#include <QVector4D>
#include <optional>
#include <vector>

namespace Corvane {

// What a pointer-following shader receives: the position (x, y, inside, pressed) and three
// floats per recent mark, newest first: x, y and age in seconds.
struct ShaderPointer {
  QVector4D at;
  std::vector<float> trail;
  static ShaderPointer none() { return {}; }

  // The age that marks a slot without a mark: far older than anything a shader still draws.
  static constexpr float absentAge = 1000000;
  // Mark m as (x, y, age, 0), or (0, 0, absentAge, 0) beyond the last one.
  QVector4D mark(std::size_t m) const;
};

// A short history of where the pointer has been, in the player's own coordinates. Dates are
// seconds on one clock.
struct PointerTrail {
  struct Mark {
    QPointF point;
    double date;
  };

  static constexpr double nearDistance = 3;
  static constexpr double nearInterval = 0.016;
  static constexpr std::size_t mostMarks = 32;
  static constexpr double smallestAge = 0.05;
  static constexpr double memory = 12;

  std::optional<QPointF> at;
  bool down = false;
  std::vector<Mark> marks;  // newest first

  // A position: replaces the newest mark when close to it in place or time, else is added;
  // beyond the most marks kept, the inner mark whose neighbours are closest in time for its
  // age goes.
  void move(QPointF point, double date);
  // Drops the marks older than the memory, from the oldest.
  void forget(double date);
  // Whether the trail still needs frames.
  bool live(double date) const;
  ShaderPointer uniform(QSizeF size, double date) const;
  // The pointer has left or the press has ended: no position; the marks stay.
  void lift();
};

}  // namespace Corvane
