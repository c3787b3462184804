// Bringing outside files onto the tracks: as sounds or music at a frame, or as a recording that
// becomes a new take on the first voice track. Files are imported one at a time off the main
// thread; each one brought in is its own undo step.
#include "EditData.hpp"

#include "Background.hpp"
#include "EditTexts.hpp"
#include "OpenEpisode.hpp"

#include <algorithm>

namespace Corvane {

using VezuveVor::Source;
using VezuveVor::Track;

namespace {

QString nameOf(const std::filesystem::path& file) { return QString::fromStdString(file.filename().string()); }

}  // namespace

QCoro::Task<> EditData::bring(std::vector<std::filesystem::path> files, std::int64_t at, Track::Kind kind,
                              std::optional<VezuveVor::SpokenWord> word) {
  const QPointer<EditData> self(this);
  std::optional<QString> unreadable;
  for (const std::filesystem::path& file : files) {
    addBringing(1);
    const auto work = importWork({file, episode_->package(), Source::Kind::imported, std::nullopt, false});
    const EditImport::Result result = co_await background(work);
    if (!self) co_return;
    if (result.source) {
      insert(*result.source, true, at, kind, false, word);
    } else if (result.cancelled) {
      // Stopped: the files already placed stay, nothing is said.
      addBringing(-1);
      co_return;
    } else if (!unreadable) {
      unreadable = nameOf(file);
    }
    addBringing(-1);
  }
  if (unreadable) setProblem(*unreadable + EditTexts::cantRead);
  setPicking(std::nullopt);
  setTie(std::nullopt);
}

QCoro::Task<> EditData::bringRecording(std::filesystem::path file) {
  const auto& tracks = current().tracks;
  const auto voice = std::find_if(tracks.begin(), tracks.end(), [](const Track& t) { return t.kind == Track::Kind::voice; });
  if (voice == tracks.end()) co_return;
  const VezuveVor::EntityID track = voice->id;
  const QPointer<EditData> self(this);
  addBringing(1);
  const auto work = importWork({file, episode_->package(), Source::Kind::imported, std::nullopt, true});
  const EditImport::Result result = co_await background(work);
  if (!self) co_return;
  if (result.source) {
    const Source& source = *result.source;
    // Where the next take goes is read now: the episode may have changed during the import.
    VezuveVor::Take take{VezuveVor::EntityID::make('k'), source.id, track, current().nextTakeStart(), 0, source.frames,
                         std::nullopt};
    commit(VezuveVor::Edit::insert({source}, {std::move(take)}, {}), Change::bringIn);
  } else {
    setProblem(nameOf(file) + EditTexts::cantRead);
  }
  addBringing(-1);
}

}  // namespace Corvane
