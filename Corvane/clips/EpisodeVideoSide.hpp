#pragma once

#include "ClipRender.hpp"

#include <VezuveVor/document/Release.hpp>

#include <QImage>
#include <QPainter>
#include <QString>

#include <optional>
#include <vector>

namespace Corvane {

// The episode video's side panel, 820 pixels wide and as tall as its content, in the cover's text
// colour: the heading (the show, or the chapter and its title), the episode number on the
// thumbnail, the caption words of the page being said, a clear band where the writer draws the
// bars, and the footer with the rail's track, the number and the time. The writer's offsets
// (the band's centre 262 above the bottom of a moving panel, 150 on the thumbnail; the track's
// top 64 above it) follow from these sizes.
struct EpisodeVideoSide {
  // A frame of the video in one of the release looks, or the thumbnail.
  std::optional<VezuveVor::Release::Look> moving;  // nothing: the thumbnail
  const ClipRender::Look& cover;
  int chapter = 0;  // counted from 1; 0 without one
  QString chapterTitle;
  std::vector<QString> words;
  std::size_t lit = 0;
  std::optional<std::int64_t> episode;  // the thumbnail's number line
  QString time;

  static constexpr double width = 820;
  static constexpr double spacing = 48;
  static constexpr double band = 300;

  double height() const;
  // Drawn with its top-left corner at the painter's origin.
  void draw(QPainter& painter) const;
  // Transparent outside what it draws; a null image when it cannot be made.
  QImage render() const;

  // Where each caption word stands, in order, relative to the words' top-left corner.
  std::vector<QRectF> wordFrames() const;
};

}  // namespace Corvane
