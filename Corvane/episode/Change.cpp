/*
 * Turns a Change into its case name and menu titles by using its number as an index, so the enum,
 * names and changeTitles must keep the same order.
 */
#include "Change.hpp"

#include "EpisodeTexts.hpp"

namespace Corvane {

namespace {

constexpr const char* names[changeCount] = {
    "rename",   "record",       "bringIn", "addSound",  "move",    "trim",     "fade",   "level",
    "duck",     "loop",         "split",   "duplicate", "remove",  "cut",      "track",  "plan",
    "language", "removeMarked", "restore", "rerecord",  "sound",   "cover",    "covers", "notes",
    "package",  "clips",        "newClip", "clip",      "release", "research", "script", "scene",
    "transcribeAgain",
};

// Stops the build when the title table has another length; two swapped rows would still pass.
static_assert(std::size(EpisodeTexts::changeTitles) == changeCount);

}  // namespace

const std::array<Change, changeCount>& allChanges() {
  static const auto all = [] {
    std::array<Change, changeCount> changes{};
    // Relies on the cases being numbered 0 to 32 without gaps.
    for (int i = 0; i < changeCount; ++i) changes[static_cast<std::size_t>(i)] = static_cast<Change>(i);
    return changes;
  }();
  return all;
}

// Column 0 holds the undo title: Change::move is 4, so row 4 gives "Undo Move".
QString undoTitle(Change change) { return QString::fromUtf16(EpisodeTexts::changeTitles[static_cast<int>(change)][0]); }

QString redoTitle(Change change) { return QString::fromUtf16(EpisodeTexts::changeTitles[static_cast<int>(change)][1]); }

QString caseName(Change change) { return QString::fromLatin1(names[static_cast<int>(change)]); }

}  // namespace Corvane
