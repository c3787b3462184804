// Making the scene video with the clip renderer, and the preview of the voice through the
// studio's player.
#include "ClipSound.hpp"
#include "Desk.hpp"
#include "OpenEpisode.hpp"
#include "Player.hpp"
#include "ProducerData.hpp"
#include "Reveal.hpp"
#include "SceneData.hpp"
#include "SceneTexts.hpp"

#include <QPointer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace Corvane {

using VezuveVor::Moment;
using VezuveVor::SceneVideo;
namespace fs = std::filesystem;

namespace {

QFuture<std::expected<ClipSound, ClipSound::Unreadable>> readBack(std::shared_ptr<VezuveVor::FileHandle> file) {
  return QtConcurrent::run([file = std::move(file)] { return ClipSound::read(file->path()); });
}

}  // namespace

// A make needs a recorded voice, no recording or listening under way, and no render running. After
// a saved, failed or cancelled one it may start again.
bool SceneData::canMake() const {
  return isRecorded() && phase_ == Phase::off && making_.kind != Making::Kind::working;
}

// The video counts as saved just while the scene still equals made_, the copy kept when the make
// began. An edit hides it from the callers, though the file stays on disk.
std::optional<SceneData::Saved> SceneData::saved() const {
  if (making_.kind != Making::Kind::saved || scene() != made_) return std::nullopt;
  return Saved{making_.file, making_.bytes};
}

void SceneData::make(const ClipRender::Look& look, const fs::path& into) {
  if (!canMake() || !scene() || !scene()->voice) return;
  auto played = scene()->played(episode_->episode());
  if (!played) return;
  // Comes after the checks, so a make that is refused leaves a running preview alone.
  stopPreview();
  const auto& voice = *scene()->voice;
  // The clip covers the voice from 0 to this count, at 48000 frames a second: 1224000 frames make
  // 25.5 s.
  const std::int64_t frames = voice.source.frames;
  ClipRender::Clip clip;
  clip.moment = Moment{VezuveVor::EntityID{"v_scene"}, 0, frames, SceneTexts::videoName.toStdString(), std::nullopt,
                       true, behind(), scene()->captions, {Moment::Size::vertical}};
  clip.words = *voiceWords();  // the caption pages the preview reads, built once for this voice
  clip.name = SceneTexts::videoName;
  clip.behind = behind();
  ClipRender::Played playing{std::move(*played), episode_->package(), {}};
  // Copied before the render starts: if the script is edited during it, the finished video no
  // longer matches in saved().
  made_ = *scene();
  shownInFileManager_ = Reveal::Shown::notAsked;
  setMaking({Making::Kind::working, {}, 0});
  notify();

  // A stop source once asked to stop stays so. Without a new one, a make after a cancel would
  // start with its token already stopped.
  makeStop_ = std::stop_source();
  // Shared by the pool and the handler below. It starts as cancelled, so a task that ends without
  // writing it leads to idle, not to a failure.
  auto result = std::make_shared<std::expected<std::vector<fs::path>, ClipRender::Failure>>(
      std::unexpected(ClipRender::Failure{ClipRender::Failure::Kind::cancelled, {}}));
  // The task captures copies and not the model, so the model may go while it renders.
  makeTask_ = QtConcurrent::run([renderer = renderer_, clip = std::move(clip), playing = std::move(playing), look,
                                 into, stop = makeStop_.get_token(), result] {
    *result = renderer(clip, playing, look, into, stop);
  });
  QPointer<SceneData> self(this);
  // Gives the desk a way to stop the render and wait for it; the handler below takes it back when
  // the render has ended.
  Desk* desk = desk_.data();
  if (desk)
    desk->addEnding(this, [self]() -> QCoro::Task<> {
      if (self) co_await self->cancelMake();
    });
  QPointer<Desk> held(desk);
  QCoro::connect(QFuture<void>(makeTask_), this, [this, result, held] {
    // After a stop request a missing video means idle, not failed. A result that holds a path
    // still counts as saved, even if the stop came late.
    const bool cancelled = makeStop_.stop_requested();
    if (result->has_value() && !(*result)->empty()) {
      std::error_code error;
      const auto size = fs::file_size((*result)->front(), error);
      setMaking({Making::Kind::saved, (*result)->front(), error ? 0 : std::int64_t(size)});
    } else {
      setMaking({cancelled || (!result->has_value() && result->error().kind == ClipRender::Failure::Kind::cancelled)
                     ? Making::Kind::idle
                     : Making::Kind::failed,
                 {},
                 0});
    }
    if (held) held->removeEnding(this);
  });
}

QCoro::Task<> SceneData::cancelMake() {
  makeStop_.request_stop();
  QPointer<SceneData> self(this);
  QFuture<void> task = makeTask_;
  co_await task;
  // The make's own handler may have settled the state already, so just a working one becomes idle.
  if (self && self->making_.kind == Making::Kind::working) self->setMaking({Making::Kind::idle, {}, 0});
}

void SceneData::showInFileManager() {
  const auto saved = this->saved();
  if (!saved) return;
  // Said only once the file manager answered, for the video still saved.
  QPointer<SceneData> self(this);
  reveal_({QUrl::fromLocalFile(QString::fromStdString(saved->file.string()))}, [self, file = saved->file](bool shown) {
    if (!self) return;
    const auto now = self->saved();
    const auto told = shown ? Reveal::Shown::opened : Reveal::Shown::didNotOpen;
    // The answer is dropped if an edit or another make has replaced the video, and an unchanged
    // answer notifies nobody.
    if (!now || now->file != file || self->shownInFileManager_ == told) return;
    self->shownInFileManager_ = told;
    self->notify();
  });
}

QString SceneData::showSavedTitle() const {
  const auto key = shownInFileManager_ == Reveal::Shown::opened       ? "shownInFiles"
                   : shownInFileManager_ == Reveal::Shown::didNotOpen ? "filesDidNotOpen"
                                                                       : "showInFiles";
  for (const auto& [name, text] : SceneTexts::shown)
    if (qstrcmp(name, key) == 0) return QString::fromUtf8(text);
  return {};
}

void SceneData::togglePreview() {
  if (playing_) return stopPreview();
  if (!scene() || !scene()->voice || phase_ != Phase::off) return;
  auto played = scene()->played(episode_->episode());
  if (!played) return;
  Player* player = episode_->player();
  episode_->preview(std::move(*played));
  if (player->problem()) {
    episode_->preview(std::nullopt);
    return;
  }
  player->seek(0);
  player->play();
  previewing_ = true;
  playing_ = true;
  playedAt_ = 0;
  notify();
  playTimer_.start(tick_);
}

void SceneData::followPreview() {
  Player* player = episode_->player();
  if (!previewing_ || !episode_->previewing() || !player->isPlaying() || !scene() || !scene()->voice)
    return stopPreview();
  const std::int64_t at = std::max<std::int64_t>(player->position(), 0);
  if (at >= scene()->voice->source.frames) return stopPreview();  // the end of the voice
  setPlayedAt(at);
}

void SceneData::stopPreview() {
  playTimer_.stop();
  if (previewing_) {
    // Cleared before the player is called, so a stopPreview() set off by the pause would skip this
    // part.
    previewing_ = false;
    episode_->player()->pause();
    if (episode_->previewing()) episode_->preview(std::nullopt);
  }
  // Without a change there is no notify, so make() and record() can call this whether or not
  // something plays.
  if (!playing_ && playedAt_ == 0) return;
  playing_ = false;
  playedAt_ = 0;
  notify();
}

void SceneData::readVoice() { QCoro::connect(readSound(), this, [] {}); }

QString SceneData::voiceId() const {
  return scene() && scene()->voice ? QString::fromStdString(scene()->voice->source.id.value) : QString();
}

QCoro::Task<> SceneData::readSound() {
  if (!scene() || !scene()->voice) co_return;
  const auto& source = scene()->voice->source;
  if (soundOf_ == source.id) co_return;
  // Set before the wait, so a second call for the same voice returns at once. It also stays after
  // a failed read, which is therefore not repeated while that voice is the last one asked for.
  soundOf_ = source.id;
  QPointer<SceneData> self(this);
  auto file = episode_->package().locate(source.file);
  if (!file) {
    sound_.reset();
    notify();
    co_return;
  }
  auto reading = readBack(std::make_shared<VezuveVor::FileHandle>(std::move(*file)));
  auto read = co_await std::move(reading);
  if (!self) co_return;
  sound_ = read ? std::optional(std::move(*read)) : std::nullopt;
  notify();
}

}  // namespace Corvane
