#pragma once

#include "Palette.hpp"
#include "VideoFile.hpp"

#include <Brand.hpp>

#include <QImage>
#include <QString>

#include <optional>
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

// The file-safe form of a name: "/", ":" and "\" and control characters made spaces, white space
// made single spaces and trimmed, the first 80 user-perceived characters kept, spaces, tabs and
// full stops trimmed from both ends. It may be empty.
QString fileName(const QString& name);

// The colour the bars and the progress rail are drawn in: the cover's ink on paper, the cover's
// text colour on every other palette.
VideoFile::Ink ink(Palette palette);

}  // namespace Corvane::ClipRender
