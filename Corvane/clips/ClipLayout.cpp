/*
 * Fills in the geometry of a clip frame from a fixed table, one case for each size. The measures
 * in a case depend on one another, so check the sums before changing one alone.
 */
#include "ClipLayout.hpp"

namespace Corvane {

using Size = VezuveVor::Moment::Size;

ClipLayout::ClipLayout(Size size) {
  switch (size) {
    case Size::vertical:
      // The bars fit inside the slot: 24 * 12 + 23 * 12 = 564 of its 720.
      width = 1080, height = 1920, slot = {180, 240, 720, 720};
      bars = 24, bar = 12, barGap = 12, barHeight = 560;
      columnX = 90, columnWidth = 840, placement = Placement::foot(1500), railFromFoot = 64, creditInColumn = true;
      captionSize = 76, wordGap = 20, lineGap = 8, wordsToRail = 48, creditSize = 30;
      break;
    case Size::square:
      width = 1080, height = 1080, slot = {90, 90, 400, 400};
      bars = 20, bar = 10, barGap = 10, barHeight = 320;
      // With no credit row below it, the rail's own 8 px are all that lies between its top and the
      // foot.
      columnX = 90, columnWidth = 900, placement = Placement::foot(990), railFromFoot = 8, creditInColumn = false;
      captionSize = 64, wordGap = 18, lineGap = 6, wordsToRail = 40, creditSize = 28;
      break;
    case Size::wide:
      width = 1920, height = 1080, slot = {120, 160, 760, 760};
      bars = 30, bar = 12, barGap = 12, barHeight = 600;
      // 540 is the middle of the frame and of the slot, 160 + 760 / 2, so column and picture share
      // a centre line.
      columnX = 980, columnWidth = 820, placement = Placement::middle(540), railFromFoot = 64, creditInColumn = true;
      captionSize = 72, wordGap = 20, lineGap = 8, wordsToRail = 48, creditSize = 30;
      break;
  }
}

}  // namespace Corvane
