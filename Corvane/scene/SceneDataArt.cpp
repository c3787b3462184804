// The scene's drawn art from the hosted media service, the script cut from a clip excerpt and the
// caption size.
#include "ClipMovie.hpp"
#include "CoverPhoto.hpp"
#include "Events.hpp"
#include "OpenEpisode.hpp"
#include "SceneData.hpp"
#include "SceneTexts.hpp"

#include <VezuveVor/base/Blank.hpp>
#include <VezuveVor/document/Edit.hpp>

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace Corvane {

using VezuveVor::Moment;
using VezuveVor::SceneVideo;
namespace fs = std::filesystem;

namespace {

// Bounds both kinds of art: firstFrame shrinks a motion frame to it, and artImages passes it to
// the reader of still pictures.
constexpr int thumbnail = 2400;  // the longest side a drawn scene is decoded at

// The first frame of a motion item, at most `thumbnail` on its longest side.
std::optional<QImage> firstFrame(const VezuveVor::EpisodePackage& package, const std::string& path) {
  // The shot spans one second, 48000 frames, although only the picture at position 0 is asked for.
  ClipPicture::Shot shot;
  shot.from = 0;
  shot.to = SceneData::rate;
  shot.movie = path;
  shot.video = {path, VezuveVor::Source::Video::asIs};
  ClipMovie movie({shot}, package);
  auto image = movie.image(0);
  // The result is unwrapped twice and a null picture counts as a failure too, so the caller has a
  // single nullopt to handle.
  if (!image || !*image || (*image)->isNull()) return std::nullopt;
  QImage frame = std::move(**image);
  // Only shrinks: a 3600 by 1800 frame becomes 2400 by 1200, while a smaller one keeps its size.
  if (std::max(frame.width(), frame.height()) > thumbnail)
    frame = frame.scaled(thumbnail, thumbnail, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  return frame;
}

}  // namespace

// Only moves the state to the confirmation; no job starts until generate() is called. A running
// job keeps its state, and a scene without lines has nothing to draw.
void SceneData::askStills() {
  if (artState_.kind == ArtState::Kind::generating || !scene() || scene()->lines.empty()) return;
  setArtState({ArtState::Kind::confirmStills, false, {}});
}

void SceneData::askMotion() {
  if (artState_.kind == ArtState::Kind::generating || !scene() || scene()->lines.empty()) return;
  setArtState({ArtState::Kind::confirmMotion, false, {}});
}

void SceneData::cancelArt() { setArtState({}); }

// The confirmation on show decides the kind of job: confirmMotion asks for motion, every other
// state for stills.
void SceneData::generate(const QString& palette) {
  generateArt(artState_.kind == ArtState::Kind::confirmMotion, palette);
}

void SceneData::generateArt(bool motion, const QString& palette) {
  if (artState_.kind == ArtState::Kind::generating || !art_.start) return;
  const auto& episode = episode_->episode();
  if (!episode.scene || episode.scene->lines.empty()) return;
  const auto& scene = *episode.scene;
  Art::Ask ask;
  ask.motion = motion;
  ask.title = VezuveVor::isBlank(episode.title) ? SceneTexts::untitled : QString::fromStdString(episode.title);
  ask.palette = palette;
  for (const auto& line : scene.lines)
    ask.lines.push_back({QString::fromStdString(line.beat), QString::fromStdString(line.text)});
  // A recorded voice gives its real length. Without one the length is estimated from the word
  // count: a script of exactly wordsPerMinute words comes to 60 * 48000 = 2880000 frames, one
  // minute.
  const std::int64_t frames = scene.voice ? scene.voice->source.frames : scene.words() * 60 * rate / SceneVideo::wordsPerMinute;
  // Rounds to the nearest second and asks for at least 10. 600000 frames are 12.5 s and give 13;
  // 400000 frames round to 8 and are raised to 10. A negative length counts as zero.
  ask.seconds = std::max<std::int64_t>(10, (std::max<std::int64_t>(frames, 0) + rate / 2) / rate);
  setArtState({ArtState::Kind::generating, motion, {}});
  Events::sceneArtStarted(std::int64_t(scene.lines.size()), motion);
  // The fresh stop source must be in place before runSceneArt is called, because the job takes its
  // token from artStop_ at its start; a token from the stopped source would end it at once.
  artStop_.request_stop();
  artStop_ = std::stop_source();
  QCoro::connect(runSceneArt(std::move(ask), episode_->package().url), this, [] {});
}

// The reason goes to the event and the message into the state. The state's motion flag stays
// false, as it has meaning only while generating.
void SceneData::artFailed(const QString& reason, bool motion, const QString& message) {
  Events::sceneArtFailed(reason, motion);
  setArtState({ArtState::Kind::failed, false, message});
}

// Starts the job, follows it, downloads its items and stores their paths in the scene. This object
// may be destroyed during each wait, so self is tested after every co_await before any member is
// touched. A requested stop returns the state to idle and reports no failure.
QCoro::Task<> SceneData::runSceneArt(Art::Ask ask, fs::path package) {
  QPointer<SceneData> self(this);
  // Copied before the first wait, so a later setArt() cannot change the functions halfway through
  // a job.
  const Art art = art_;
  const auto stop = artStop_.get_token();
  const bool motion = ask.motion;
  auto starting = art.start(std::move(ask));
  const auto started = co_await std::move(starting);
  if (!self) co_return;
  if (stop.stop_requested()) co_return setArtState({});
  if (!started) co_return artFailed(QStringLiteral("network"), motion, SceneTexts::artNetwork);
  // An answer that did arrive can still be a refusal; its error then becomes the reported reason.
  const auto id = MediaJob::started(started->ok, started->jobId, started->refusal);
  if (!id) co_return artFailed(id.error(), motion, SceneTexts::artRefused);
  // Checked before use because the id becomes part of the name handed to the download.
  if (!MediaJob::safeName(*id)) co_return artFailed(QStringLiteral("refused"), motion, SceneTexts::artRefused);

  auto following = MediaJob::follow(*id, motion ? QStringLiteral("scene_motion") : QStringLiteral("scene_stills"),
                                    art.job, art.clock, stop);
  const auto answer = co_await std::move(following);
  if (!self) co_return;
  if (!answer) {
    if (answer.error() == MediaJob::Stop::stopped || stop.stop_requested()) co_return setArtState({});
    co_return artFailed(QStringLiteral("network"), motion, SceneTexts::artNetwork);
  }
  // A job that is done but has no items counts as failed too; without a reason of its own it is
  // reported as "failed".
  if (answer->state != u"done" || answer->items.empty()) {
    const QString reason = answer->failure.value_or(QStringLiteral("failed"));
    const QString message = reason == u"provider_unconfigured" ? SceneTexts::artUnconfigured
                            : reason == u"timeout"             ? SceneTexts::artTimeout
                                                               : SceneTexts::artFailed;
    co_return artFailed(reason.isEmpty() ? QStringLiteral("failed") : reason, motion, message);
  }

  auto downloading = MediaJob::download(answer->items, QStringLiteral("scene-") + *id,
                                        MediaJob::intoFolder(QString::fromStdString(package.string())), art.transfer,
                                        stop);
  const auto paths = co_await std::move(downloading);
  if (!self) co_return;
  if (!paths) {
    if (paths.error() == MediaJob::Stop::stopped || stop.stop_requested()) co_return setArtState({});
    co_return artFailed(QStringLiteral("network"), motion, SceneTexts::artNetwork);
  }
  // Nothing lands in an episode that was closed or replaced meanwhile.
  if (paths->isEmpty() || !scene() || episode_->package().url != package)
    co_return artFailed(QStringLiteral("download"), motion, SceneTexts::artNotSaved);
  // Copied from the scene as it stands now, not as it was at the start, so script edits made
  // during the job survive. The new paths replace the old list, and a single apply() stores them
  // together with the choice to show them.
  SceneVideo changed = *scene();
  changed.sceneArt = std::vector<std::string>();
  for (const auto& path : *paths) changed.sceneArt->push_back(path.toStdString());
  changed.sceneMotion = motion;
  changed.behind = Moment::Behind::scenes;
  apply(changed);
  setArtState({});
  Events::sceneArtFinished(std::int64_t(paths->size()), motion);
}

// Decoded pictures are cached by their path. One that can't be read is skipped and not cached, so
// it is tried again on the next call, and the result can be shorter than the stored list.
std::vector<QImage> SceneData::artImages() const {
  std::vector<QImage> images;
  if (!scene() || !scene()->sceneArt) return images;
  const auto& package = episode_->package();
  for (const auto& path : *scene()->sceneArt) {
    if (const auto cached = artCache_.find(path); cached != artCache_.end()) {
      images.push_back(cached->second);
      continue;
    }
    std::optional<QImage> image;
    if (path.ends_with(".mp4")) {
      image = firstFrame(package, path);
    } else if (auto file = package.locate(path)) {
      image = CoverPhoto::read(QString::fromStdString(file->path().string()), thumbnail);
    }
    if (!image || image->isNull()) continue;
    artCache_.emplace(path, *image);
    images.push_back(std::move(*image));
  }
  return images;
}

std::optional<QImage> SceneData::currentArt() const {
  const auto images = artImages();
  if (images.empty()) return std::nullopt;
  const auto last = std::ptrdiff_t(images.size()) - 1;
  // While recording, the picture follows the line being read, and lines beyond the last picture
  // keep that one: with 4 pictures, line index 6 is cut to 4 and then clamped to 3.
  if (phase_ == Phase::recording && current_)
    return images[std::size_t(std::clamp<std::ptrdiff_t>(std::ptrdiff_t(std::min<std::size_t>(*current_, images.size())), 0, last))];
  if (!playing_) return images.front();
  // Progress is split evenly over the pictures: with 4 of them, 0.6 gives index 2, and 1.0 gives
  // 4, which is capped at 3.
  const double at = std::floor(progress() * double(images.size()));
  // The cap is applied before the cast, and NaN or a negative value falls back to 0, so the
  // conversion to an integer stays in range.
  const std::ptrdiff_t index = std::isfinite(at) && at >= 0 ? std::ptrdiff_t(std::min(at, double(last))) : 0;
  return images[std::size_t(std::clamp<std::ptrdiff_t>(index, 0, last))];
}

// Joins the excerpt's words, splits them at sentence marks and makes at most six script lines. An
// excerpt without words leaves the scene untouched.
void SceneData::useExcerpt(const Moment& moment, const VezuveVor::ProducerReading& reading) {
  const auto words = VezuveVor::MomentWords::of(moment, reading);
  if (!words || words->words.empty()) return;
  std::string joined;
  for (const auto& word : words->words) joined += (joined.empty() ? "" : " ") + word.text;
  std::vector<std::string> sentences;
  std::string piece;
  // Trims the piece and drops it when blank, so the repeated marks in "Wait... what?" yield just
  // "Wait" and "what".
  auto close = [&] {
    const auto from = piece.find_first_not_of(" \t\n\r\f\v");
    if (from != std::string::npos) {
      const auto to = piece.find_last_not_of(" \t\n\r\f\v");
      sentences.push_back(piece.substr(from, to - from + 1));
    }
    piece.clear();
  };
  for (char c : joined) {
    if (c == '.' || c == '!' || c == '?')
      close();
    else
      piece += c;
  }
  // Keeps the trailing words when the text ends without a mark.
  close();
  std::vector<std::string> texts;
  // Text made up only of marks leaves no sentences, so it is kept whole as one line.
  if (sentences.empty())
    texts.push_back(joined);
  else
    texts.assign(sentences.begin(), sentences.begin() + std::ptrdiff_t(std::min<std::size_t>(sentences.size(), 6)));
  std::vector<SceneVideo::Line> lines;
  // Three texts become Hook, Beat 2 and Closing; a single one is Hook, since the first test wins.
  for (std::size_t i = 0; i < texts.size(); ++i) {
    std::string beat = i == 0                                       ? "Hook"
                       : i + 1 == texts.size()                      ? "Closing"
                                                                    : "Beat " + std::to_string(i + 1);
    lines.push_back({VezuveVor::EntityID::make('l'), std::move(beat), texts[i]});
  }
  SceneVideo changed;
  // An existing scene keeps its art, background and caption choices; only its lines and voice
  // change.
  if (scene()) {
    changed = *scene();
    changed.lines = std::move(lines);
    changed.voice.reset();  // the video never captions an old reading under a new script
  } else {
    changed = SceneVideo{std::move(lines), std::nullopt, Moment::Behind::cover, Moment::Captions::word,
                         std::nullopt, std::nullopt, std::nullopt};
  }
  apply(changed);
}

// Standard is stored as no scale at all. Choosing the stored size again returns early and so adds
// no undo step. The comparison is exact: a stored 0.9, which selects the compact chip, is
// rewritten to 0.85 when compact is chosen.
void SceneData::chooseCaptionSize(CaptionSize size) {
  if (!scene()) return;
  SceneVideo changed = *scene();
  if (size == CaptionSize::standard) {
    if (!changed.captionScale) return;
    changed.captionScale.reset();
  } else {
    if (changed.captionScale == scaleOf(size)) return;
    changed.captionScale = scaleOf(size);
  }
  apply(changed);
}

}  // namespace Corvane
