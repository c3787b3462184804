/*
 * Records pointer positions as a short list of dated marks and flattens them into floats for a
 * shader. Expiry and thinning both rely on the marks running from newest to oldest, so the dates
 * given to move should not go backwards.
 */
#include "PointerTrail.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Corvane {

void PointerTrail::move(QPointF point, double date) {
  at = point;
  forget(date);
  if (!marks.empty()) {
    Mark& newest = marks.front();
    const double apart = std::hypot(point.x() - newest.point.x(), point.y() - newest.point.y());
    if (apart < nearDistance || date - newest.date < nearInterval) {
      // The mark keeps its first date, so a stream of quick events cannot put off the next mark
      // for ever.
      newest.point = point;
      return;
    }
  }
  marks.insert(marks.begin(), {point, date});
  while (marks.size() > mostMarks) {
    std::size_t weakest = 1;
    double lowest = std::numeric_limits<double>::infinity();
    // The newest and the oldest mark are never candidates, so the trail keeps both its ends.
    for (std::size_t j = 1; j + 1 < marks.size(); ++j) {
      const double gap = marks[j - 1].date - marks[j + 1].date;
      // Older marks thin out first: a gap of 0.04 s scores 0.1 at age 0.4 but 0.02 at age 2. The
      // smallest age keeps the divisor above zero.
      const double score = gap / std::max(date - marks[j].date, smallestAge);
      if (score < lowest) {  // the newest of equal scores goes
        lowest = score;
        weakest = j;
      }
    }
    marks.erase(marks.begin() + std::ptrdiff_t(weakest));
  }
}

void PointerTrail::forget(double date) {
  while (!marks.empty() && date - marks.back().date > memory) marks.pop_back();
}

bool PointerTrail::live(double date) const {
  if (at) return true;
  return std::any_of(marks.begin(), marks.end(), [&](const Mark& m) { return date - m.date < memory; });
}

ShaderPointer PointerTrail::uniform(QSizeF size, double date) const {
  ShaderPointer pointer;
  if (at) {
    const bool inside = at->x() >= 0 && at->x() <= size.width() && at->y() >= 0 && at->y() <= size.height();
    pointer.at = QVector4D(float(at->x()), float(at->y()), inside ? 1.0f : 0.0f, inside && down ? 1.0f : 0.0f);
  }
  pointer.trail.reserve(marks.size() * 3);
  for (const Mark& m : marks) {
    pointer.trail.push_back(float(m.point.x()));
    pointer.trail.push_back(float(m.point.y()));
    // A mark dated after this frame gets age 0 instead of a negative one.
    pointer.trail.push_back(float(std::max(date - m.date, 0.0)));
  }
  return pointer;
}

QVector4D ShaderPointer::mark(std::size_t m) const {
  const std::size_t at = m * 3;
  if (at + 2 >= trail.size()) return {0, 0, absentAge, 0};
  return {trail[at], trail[at + 1], trail[at + 2], 0};
}

void PointerTrail::lift() {
  at.reset();
  down = false;
}

}  // namespace Corvane
