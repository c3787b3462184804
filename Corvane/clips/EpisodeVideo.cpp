/*
 * Builds the episode's movie and then its thumbnail from one `Source`. `make` renders the
 * background, reads the levels and gathers both into a `Drawing`, which the writer uses for the
 * movie and again for the thumbnail's still. During the movie the writer calls back into the
 * `panel` lambda for each new side panel. Each step that fails returns its own `Failure` kind, and
 * the thumbnail is begun only once the movie has succeeded.
 */
#include "EpisodeVideo.hpp"

#include "EpisodeLevels.hpp"
#include "EpisodeVideoBase.hpp"
#include "EpisodeVideoSide.hpp"
#include "EpisodeVideoWriter.hpp"
#include "ClipsTexts.hpp"

#include <ClockText.hpp>
#include <CoverRender.hpp>

#include <QSaveFile>

namespace Corvane::EpisodeVideo {

using Look = VezuveVor::Release::Look;

namespace {

// Checks for the missing sound first, because `std::get` on the other alternative would throw. A
// cancelled movie carries no detail; the other movie errors pass on their text.
Failure videoFailure(const EpisodeVideoWriter::Error& error) {
  if (std::holds_alternative<EpisodeVideoWriter::Failed>(error)) return {Failure::Kind::noSound, {}};
  const auto& video = std::get<VideoFile::Error>(error);
  if (video.cancelled) return {Failure::Kind::cancelled, {}};
  return {Failure::Kind::movie, video.text()};
}

std::optional<QImage> rendered(QImage image) {
  if (image.isNull()) return std::nullopt;
  return image;
}

}  // namespace

Look lookOf(const VezuveVor::Episode& episode) {
  const Look look = episode.release.look;
  return look == Look::chapters && episode.chapters().empty() ? Look::waveform : look;
}

std::expected<Made, Failure> make(const Source& source, const std::filesystem::path& wav,
                                  const std::filesystem::path& m4a, const std::filesystem::path& into,
                                  const QString& name, const Progress& progress, std::stop_token stop) {
  const QString base = ClipRender::fileName(name);
  if (base.isEmpty()) return std::unexpected(Failure{Failure::Kind::name, {}});

  // What the frames are drawn from.
  const auto chapters = source.episode.chapters();
  // The same resolved look goes to the writer and to the panel. They have to agree, since the
  // writer draws bars over the band that the panel leaves clear.
  const Look look = lookOf(source.episode);
  const QImage background = EpisodeVideoBase{source.look}.render();
  if (background.isNull()) return std::unexpected(Failure{Failure::Kind::still, {}});
  auto levels = EpisodeLevels::read(wav, stop);
  if (!levels) {
    if (levels.error().cancelled) return std::unexpected(Failure{Failure::Kind::cancelled, {}});
    return std::unexpected(Failure{Failure::Kind::unreadable, {}});
  }
  EpisodeVideoWriter::Drawing drawing;
  drawing.still = background;
  drawing.look = look;
  drawing.length = std::max<std::int64_t>(source.length, 0);
  drawing.levels = std::move(*levels);
  drawing.words = source.words;
  // Pushed in the order of `chapters`, because the index the writer reports in `side.chapter` is
  // used below to look up the title in that list.
  for (const auto& chapter : chapters) drawing.chapters.push_back(chapter.at);
  drawing.ink = ClipRender::ink(source.look.palette);
  const QString total = clockText(drawing.length);

  // The panel, drawn again whenever what it shows changes.
  const auto panel = [&](const EpisodeVideoWriter::Side& side) -> std::optional<QImage> {
    EpisodeVideoSide view{look, source.look};
    // `side.second` is whole seconds, turned back into 48 kHz frames to match the unit `total` is
    // made from: second 90 becomes 4,320,000.
    view.time = clockText(side.second * 48000) + ClipsTexts::timeStep + total;
    // The index counts from 0 and the panel's chapter from 1. Before the first chapter there is no
    // index, so the view keeps chapter 0 and an empty title.
    if (side.chapter && *side.chapter < chapters.size()) {
      view.chapter = int(*side.chapter) + 1;
      view.chapterTitle = QString::fromStdString(chapters[*side.chapter].title);
    }
    if (source.words && side.page && *side.page < source.words->pages.size()) {
      const auto& page = source.words->pages[*side.page];
      // `upper` is exclusive, and the second test stops a page's range from running past the end
      // of the word list.
      for (std::size_t i = page.words.lower; i < page.words.upper && i < source.words->words.size(); ++i)
        view.words.push_back(QString::fromStdString(source.words->words[i].text));
      view.lit = side.lit;
    }
    return rendered(view.render());
  };

  const std::filesystem::path video = into / (base.toStdString() + ".mp4");
  if (auto written = EpisodeVideoWriter::write(drawing, m4a, video, panel, progress, stop); !written)
    return std::unexpected(videoFailure(written.error()));

  // The thumbnail: the panel with the number, over the bars of the episode's middle. Anything that
  // fails from here on leaves the finished video in place; a stop leaves nothing of this video.
  const auto dropVideo = [&] {
    // The overload with an error code does not throw, so `cancelled` is still returned when the
    // file cannot be removed.
    std::error_code ignored;
    std::filesystem::remove(video, ignored);
  };
  // No moving look marks this as the thumbnail's panel, which shows the number line and has no
  // footer.
  EpisodeVideoSide thumbnailSide{std::nullopt, source.look};
  thumbnailSide.episode = source.number;
  const QImage side = thumbnailSide.render();
  if (side.isNull()) return std::unexpected(Failure{Failure::Kind::still, {}});
  auto thumbnail = EpisodeVideoWriter::still(drawing, side, drawing.length / 2);
  if (!thumbnail) return std::unexpected(Failure{Failure::Kind::still, {}});
  const auto jpeg = CoverRender::jpeg(*thumbnail, 0.88);
  if (!jpeg) return std::unexpected(Failure{Failure::Kind::still, {}});
  // The movie is already in place here, so a stop has to delete it. This is the last time the stop
  // token is looked at.
  if (stop.stop_requested()) {
    dropVideo();
    return std::unexpected(Failure{Failure::Kind::cancelled, {}});
  }
  const std::filesystem::path thumbnailPath = into / thumbnailName;
  // Written beside its place and moved over it only when complete.
  QSaveFile file(QString::fromStdString(thumbnailPath.string()));
  // The order matters: `commit` runs only after every byte was accepted. If an earlier step fails,
  // the `QSaveFile` is dropped uncommitted and a thumbnail already at that path stays as it was.
  if (!file.open(QIODevice::WriteOnly) || file.write(*jpeg) != jpeg->size() || !file.commit())
    return std::unexpected(Failure{Failure::Kind::thumbnail, file.errorString()});
  return Made{video, thumbnailPath};
}

}  // namespace Corvane::EpisodeVideo
