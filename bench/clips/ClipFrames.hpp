// The frames of a vertical clip as the clip writer draws them, without encoding: the cover still,
// the caption column made again only when the shown words change, and the rail, one frame every
// 1600 samples (30 a second). The clip and scene benchmarks pipe them into ffmpeg as the reference
// encode of the same pictures, and time the drawing alone.
#pragma once

#include "ClipBase.hpp"
#include "ClipColumn.hpp"
#include "ClipRender.hpp"
#include "ClipWriter.hpp"

#include <VezuveVor/package/EpisodePackage.hpp>

#include <QImage>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace ClipFrames {

// Calls `each` with every drawn frame of a clip `length` samples long; stops when it returns false.
inline bool draw(const Corvane::ClipRender::Clip& clip, const Corvane::ClipRender::Look& look,
                 const VezuveVor::EpisodePackage& package, std::int64_t length,
                 const std::function<bool(const QImage&)>& each) {
  using namespace Corvane;
  const ClipLayout layout(VezuveVor::Moment::Size::vertical);
  ClipWriter::Drawing drawing{layout, ClipBase{layout, look, clip.behind}.render(), false, {}, package,
                              {}, clip.words, clip.moment.captions, ClipRender::ink(look.palette)};
  QImage frame(layout.width, layout.height, QImage::Format_ARGB32_Premultiplied);
  std::optional<VezuveVor::MomentWords::Shown> last;
  bool first = true;
  QImage column;
  const std::int64_t count = (length + 1599) / 1600;
  for (std::int64_t f = 0; f < count; ++f) {
    const auto shown = drawing.words.shown(f * 1600);
    if (first || shown != last) {
      std::optional<std::vector<QString>> words;
      if (shown) {
        words.emplace();
        const auto& page = drawing.words.pages[shown->page];
        for (std::size_t i = page.words.lower; i < page.words.upper; ++i)
          words->push_back(QString::fromStdString(drawing.words.words[i].text));
      }
      column = ClipColumn{layout, look, words, shown ? shown->said : 0}.render();
      last = shown;
      first = false;
    }
    ClipWriter::draw(frame, drawing, {&column, nullptr, {}, double(f * 1600) / double(length)});
    if (!each(frame)) return false;
  }
  return true;
}

// The frame count `draw` makes of `length` samples.
inline std::int64_t count(std::int64_t length) { return (length + 1599) / 1600; }

}  // namespace ClipFrames
