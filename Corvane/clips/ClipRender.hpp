#pragma once

#include "Palette.hpp"
#include "VideoFile.hpp"

#include <Brand.hpp>

#include <VezuveVor/document/Episode.hpp>
#include <VezuveVor/document/Moment.hpp>
#include <VezuveVor/package/EpisodePackage.hpp>
#include <VezuveVor/time/FrameRange.hpp>
#include <VezuveVor/words/MomentWords.hpp>

#include <QImage>
#include <QString>

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <vector>

// How clips, the scene video and the episode video look, and the one rule for file-safe names
// (also the release folder's).
namespace Corvane::ClipRender {

// The look every frame of a clip is drawn in; the caller fills it (the clips model from the show's
// brand and the episode's cover).
struct Look {
  QString title;
  QString show;    // empty without a show
  QString number;  // the episode number as shown
  Palette palette = Palette::midnight;
  Brand::Font font = Brand::Font::inter;
  std::optional<QImage> photo;
  std::optional<QImage> artwork;
  std::optional<QImage> sceneArt;
  std::vector<QImage> sceneArts;
  double captionScale = 1;
};

// One clip to render: its moment (captions and sizes are read from it), its words on the clip's
// own time line, the base of its file names, and what stands behind its words this time.
struct Clip {
  VezuveVor::Moment moment;
  VezuveVor::MomentWords words{std::span<const VezuveVor::TimedWord>{}, 0};
  QString name;
  VezuveVor::Moment::Behind behind = VezuveVor::Moment::Behind::cover;
};

// What the clip plays: an episode whose edited time line is the clip, its package, and the
// voice regions by source for the export.
struct Played {
  VezuveVor::Episode episode;
  VezuveVor::EpisodePackage package;
  VezuveVor::VoiceActivity activity;
};

// Why a render wrote nothing: the folder could not be made, the clip's sound could not be made
// or read back, a still was not drawn, a movie failed, or the render was stopped. `detail` is the
// system's, FFmpeg's or the export's own word where one exists.
struct Failure {
  enum class Kind { folder, sound, unreadable, still, movie, cancelled };
  Kind kind;
  QString detail;
  friend bool operator==(const Failure&, const Failure&) = default;
};

// The folder of an episode's files under `base`: the show's name (or "Corvane"), then "Episode N"
// or the title, each file-safe; a name left empty by that is replaced, so the folder is never the
// show's or the base itself.
std::filesystem::path episodeFolder(const std::filesystem::path& base, const QString& show,
                                    std::optional<std::int64_t> number, const QString& title);

// "9x16", "1x1", "16x9".
QString sizeTag(VezuveVor::Moment::Size size);
// The movie of one size: the file-safe name, the size's tag in brackets, ".mp4".
QString movieName(const QString& name, VezuveVor::Moment::Size size);

// Renders every size of the clip into `into`, in the order of the moment's sizes, and gives the
// movies written. The sizes are replaced together or not at all: each is written under a working
// name, and only when all are finished are they moved over the earlier files; a failure or a stop
// leaves the earlier files exactly as they were and nothing of this render. The clip's sound goes
// through a private temporary folder, removed on every way out. `made` is called (on this thread)
// after each size is written. Blocks: run it off the main thread.
std::expected<std::vector<std::filesystem::path>, Failure> render(const Clip& clip, const Played& played,
                                                                   const Look& look, const std::filesystem::path& into,
                                                                   const std::function<void()>& made,
                                                                   std::stop_token stop = {});

// The file-safe form of a name: "/", ":" and "\" and control characters made spaces, white space
// made single spaces and trimmed, the first 80 user-perceived characters kept, spaces, tabs and
// full stops trimmed from both ends. It may be empty.
QString fileName(const QString& name);

// The colour the bars and the progress rail are drawn in: the cover's ink on paper, the cover's
// text colour on every other palette.
VideoFile::Ink ink(Palette palette);

}  // namespace Corvane::ClipRender
