/*
 * Renders a clip to one movie per size, and builds the names and the ink colour that go with them.
 * The sound comes first: it is exported to a temporary WAV and read back, because its length sets
 * the span of the picture plan. Then each size gets a still, a drawing and a callback that paints
 * the column of words, and ClipWriter writes them under a working name. The moves to the final
 * names wait until every size has been written and no stop was asked for.
 */
#include "ClipRender.hpp"

#include "ClipBase.hpp"
#include "ClipColumn.hpp"
#include "ClipPicture.hpp"
#include "ClipSound.hpp"
#include "ClipWriter.hpp"
#include "ClipsTexts.hpp"

#include <EpisodeFolders.hpp>

#include <CoverArt.hpp>
#include <ExportMessage.hpp>
#include <StudioAudio/export/EpisodeExport.hpp>
#include <StudioAudio/sound/VoiceActivity.hpp>

#include <QDir>
#include <QTemporaryDir>
#include <QUuid>

#include <system_error>

#include <QStringList>
#include <QTextBoundaryFinder>

namespace Corvane::ClipRender {


// The colour is resolved for the light appearance whatever the application shows. An invalid
// colour gives a default Ink.
VideoFile::Ink ink(Palette palette) {
  const QColor colour = coverColour(Palettes::tokens(palette).ink, Appearance::light).toRgb();
  if (!colour.isValid()) return {};
  return {colour.redF(), colour.greenF(), colour.blueF()};
}

using Size = VezuveVor::Moment::Size;
using Behind = VezuveVor::Moment::Behind;

std::filesystem::path episodeFolder(const std::filesystem::path& base, const QString& show,
                                    std::optional<std::int64_t> number, const QString& title) {
  return base / EpisodeFolders::show(show).toStdString() / EpisodeFolders::episode(number, title).toStdString();
}

QString sizeTag(Size size) {
  switch (size) {
    case Size::vertical:
      return QStringLiteral("9x16");
    case Size::square:
      return QStringLiteral("1x1");
    case Size::wide:
      return QStringLiteral("16x9");
  }
  return {};
}

// The tag keeps the sizes of one clip apart in the same folder: "Intro" in vertical becomes "Intro
// (9x16).mp4".
QString movieName(const QString& name, Size size) {
  return fileName(name) + QStringLiteral(" (") + sizeTag(size) + QStringLiteral(").mp4");
}

namespace {

// A stop arrives as a video error but becomes its own kind, so a caller can tell it from a fault.
// A recorded movie that failed is named in the detail, and a sound format error carries none.
Failure writerFailure(const ClipWriter::Error& error) {
  if (const auto* video = std::get_if<VideoFile::Error>(&error)) {
    if (video->cancelled) return {Failure::Kind::cancelled, {}};
    return {Failure::Kind::movie, video->text()};
  }
  if (const auto* movie = std::get_if<ClipMovie::Failed>(&error))
    return {Failure::Kind::movie, QString::fromStdString(movie->movie)};
  return {Failure::Kind::movie, {}};
}

}  // namespace

std::expected<std::vector<std::filesystem::path>, Failure> render(const Clip& clip, const Played& played,
                                                                   const Look& look, const std::filesystem::path& into,
                                                                   const std::function<void()>& made,
                                                                   std::stop_token stop) {
  std::error_code folderError;
  std::filesystem::create_directories(into, folderError);
  if (folderError) return std::unexpected(Failure{Failure::Kind::folder, QString::fromStdString(folderError.message())});

  // The clip's sound, in a folder only this user can enter, gone with it on every way out.
  QTemporaryDir scratch(QDir::temp().filePath(QStringLiteral("corvane-XXXXXX")));
  if (!scratch.isValid()) return std::unexpected(Failure{Failure::Kind::sound, scratch.errorString()});
  const std::filesystem::path wav =
      scratch.filePath(QStringLiteral("corvane-clip-") + QUuid::createUuid().toString(QUuid::WithoutBraces) +
                       QStringLiteral(".wav"))
          .toStdString();
  // Passing the stop token lets a stop end the export early, and that is reported as cancelled,
  // not as a sound failure.
  auto exported = StudioAudio::exportEpisode(played.episode, played.package, played.activity, wav,
                                             StudioAudio::ExportFormat::wav, {}, stop);
  if (!exported) {
    if (exported.error().kind == StudioAudio::ExportError::Kind::cancelled)
      return std::unexpected(Failure{Failure::Kind::cancelled, {}});
    return std::unexpected(Failure{Failure::Kind::sound, exportMessage(exported.error())});
  }
  auto sound = ClipSound::read(wav);
  // A sound below one frame a second could not have come from the export; it is as unreadable.
  if (!sound || sound->rate < 30) return std::unexpected(Failure{Failure::Kind::unreadable, {}});
  // Samples are interleaved, so 192000 floats in two channels are 96000 frames.
  const std::int64_t audioFrames = static_cast<std::int64_t>(sound->samples.size()) / std::max(sound->channels, 1);
  // The length is counted in 48 kHz frames, the unit of the picture plan and the words, whatever
  // the sound's rate. The check above keeps the divisor at 30 or more.
  const std::int64_t length = audioFrames * 48000 / static_cast<std::int64_t>(sound->rate);

  // Left without shots unless video stands behind the words, and then the writer asks for no
  // recorded pictures. The step of 1600 frames is one video frame at 30 a second.
  ClipPicture picture;
  if (clip.behind == Behind::video)
    picture = ClipPicture::plan(played.episode, length, StudioAudio::VoiceActivity::all(played.episode, played.package),
                                1600);

  // Each size under a name of this render's own until every one is written.
  const QString tag = QUuid::createUuid().toString(QUuid::Id128).left(12);
  std::vector<std::pair<std::filesystem::path, std::filesystem::path>> staged;  // working, final
  // Errors are ignored because an earlier failure is already being reported, and a working file
  // that does not exist is no error to remove.
  const auto discard = [&] {
    for (const auto& [working, final] : staged) {
      std::error_code ignored;
      std::filesystem::remove(working, ignored);
    }
  };
  for (const Size size : clip.moment.sizes) {
    const ClipLayout layout(size);
    // The still is drawn once for a size and laid under all of its frames.
    const QImage still = ClipBase{layout, look, clip.behind}.render();
    if (still.isNull()) {
      discard();
      return std::unexpected(Failure{Failure::Kind::still, {}});
    }
    const std::filesystem::path final = into / movieName(clip.name, size).toStdString();
    // The working file sits in the same folder as the final one, so the move is a plain rename
    // within one directory. The leading full stop hides it on Unix systems, and the tag keeps two
    // renders into the same folder from sharing a name.
    const std::filesystem::path working = into / ("." + final.filename().string() + ".render-" + tag.toStdString());
    // Scene pictures are handed over only when scenes stand behind the words, since the writer
    // draws whatever scene pictures it is given when there is no recorded one.
    ClipWriter::Drawing drawing{layout,
                                still,
                                clip.behind == Behind::waveform,
                                picture,
                                played.package,
                                clip.behind == Behind::scenes ? look.sceneArts : std::vector<QImage>{},
                                clip.words,
                                clip.moment.captions,
                                ink(look.palette)};
    // Without a shown page the column is still drawn, with no words. The word range of the page is
    // cut off at the end of the word list, and lit is how many of the page's words have been said.
    const auto column = [&](std::optional<ClipWriter::Shown> shown) -> std::optional<QImage> {
      std::optional<std::vector<QString>> words;
      std::size_t lit = 0;
      if (shown && shown->page < clip.words.pages.size()) {
        words.emplace();
        const auto& page = clip.words.pages[shown->page];
        for (std::size_t i = page.words.lower; i < page.words.upper && i < clip.words.words.size(); ++i)
          words->push_back(QString::fromStdString(clip.words.words[i].text));
        lit = shown->said;
      }
      QImage image = ClipColumn{layout, look, words, lit}.render();
      // A null image becomes no column, and the writer then leaves out the progress rail as well.
      if (image.isNull()) return std::nullopt;
      return image;
    };
    // Listed before the write starts, so discard also removes what a failed or stopped write left
    // behind.
    staged.emplace_back(working, final);
    if (auto written = ClipWriter::write(drawing, *sound, working, column, stop); !written) {
      discard();
      return std::unexpected(writerFailure(written.error()));
    }
    // The size still lies under its working name here, so this call marks progress and the final
    // path may not exist yet.
    if (made) made();
  }
  // Catches a stop that came after the last size was written. From here on the token is not looked
  // at again.
  if (stop.stop_requested()) {
    discard();
    return std::unexpected(Failure{Failure::Kind::cancelled, {}});
  }
  std::vector<std::filesystem::path> movies;
  for (const auto& [working, final] : staged) {
    std::error_code moved;
    std::filesystem::rename(working, final, moved);
    if (moved) {
      discard();
      return std::unexpected(Failure{Failure::Kind::movie, QString::fromStdString(moved.message())});
    }
    movies.push_back(final);
  }
  return movies;
}

}  // namespace Corvane::ClipRender
