// What the window's frame and the automation driver read of the open episode on the desk.
#include "OpenEpisode.hpp"

#include "VezuveVor/mix/Plan.hpp"

namespace Corvane {

QString OpenEpisode::packagePath() const { return QString::fromStdString(package_.url.string()); }

// The counts and undo names come from the document in the history, while length, position and
// missing sources come from the player, so a preview shows in the second group alone.
std::optional<DriveEpisode> OpenEpisode::driven() const {
  const auto& document = episode();
  DriveEpisode drive;
  drive.sources = std::int64_t(document.sources.size());
  drive.takes = std::int64_t(document.takes.size());
  drive.clips = std::int64_t(document.clips.size());
  drive.cuts = std::int64_t(document.cuts.size());
  drive.length = player_->loadedLength();
  drive.playing = player_->isPlaying();
  drive.position = player_->position();
  // A player made without an output has no engine, and underruns then keeps its default.
  if (player_->engine()) drive.underruns = player_->engine()->state().underruns;
  drive.missing = std::int64_t(player_->missing().size());
  if (const auto name = history_.undoName()) drive.undo = caseName(*name);
  if (const auto name = history_.redoName()) drive.redo = caseName(*name);
  for (const auto& segment : document.compile(activity_).segments)
    drive.segments.push_back({segment.start, segment.length});
  for (const auto& clip : document.clips) {
    const auto* source = document.source(clip.source);
    // A clip whose source the document lacks is still listed, without a name, so the list has one
    // entry per clip in document order.
    drive.clipList.push_back({source ? std::optional(QString::fromStdString(source->name)) : std::nullopt, clip.level,
                              clip.fadeIn.length, clip.fadeOut.length});
  }
  return drive;
}

}  // namespace Corvane
