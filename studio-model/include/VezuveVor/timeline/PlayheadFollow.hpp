#pragma once
#include <optional>

namespace VezuveVor {

// Decides whether the timeline scrolls along with the playhead. The person's own scrolling
// stops the following until the playhead is in view again, playback starts, or the playhead
// is placed. Positions are points from the left edge of the visible track area.
class PlayheadFollow {
 public:
  // The margin kept from the left edge after a follow scroll, and the strip at the right edge
  // in which the playhead counts as leaving the view.
  static constexpr double lead = 40.0;

  bool following() const { return following_; }

  void personMoved() { following_ = false; }
  void playheadPlaced() { following_ = true; }
  void playing(bool running);

  // How many points to scroll by for the playhead at x in a visible width w, or nothing.
  std::optional<double> scroll(double x, double width);

  bool operator==(const PlayheadFollow&) const = default;

 private:
  bool following_ = true;
  bool wasPlaying_ = false;
};

}  // namespace VezuveVor
