/*
 * Holds the state behind the view of an episode's scene video: its script, recorded voice,
 * captions, background and drawn art. The scene itself stays in the episode; edits copy it, change
 * the copy and send it back through apply, and the episode's change signals then lead to notify.
 * Short-lived state such as the recording phase, playback position and making progress is kept
 * here, and its setters signal only real changes. What the view shows is worked out on demand from
 * both, with names and texts for QML built on the typed getters.
 */
#include "SceneData.hpp"

#include "ByteCount.hpp"
#include "ClipLayout.hpp"
#include "ClipWriter.hpp"
#include "ClipsData.hpp"
#include "ClockText.hpp"
#include "Desk.hpp"
#include "OpenEpisode.hpp"
#include "ProducerData.hpp"
#include "SceneTexts.hpp"

#include <VezuveVor/base/Blank.hpp>
#include <VezuveVor/document/Edit.hpp>

#include <QPointer>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace Corvane {

using VezuveVor::Moment;
using VezuveVor::SceneVideo;
namespace fs = std::filesystem;

namespace {


// The order has to match Moment::Behind and Moment::allBehinds: behindName indexes this table by
// the enum's value, and chooseBehind uses the index found here in allBehinds. The caption names
// below are tied to Moment::Captions and allCaptions in the same way.
const char* const behindWords[] = {"cover", "photo", "video", "waveform", "scenes"};
const char* const captionNames[] = {"word", "line", "none"};
// In the order of CaptionSize, since an index here is cast straight to it and back.
const char* const sizeNames[] = {"compact", "standard", "large"};


}  // namespace

// Compares exactly, so just the scales that scaleOf gives have a size here; anything in between
// gives none. chosenSize is the one that sorts every scale into a size.
std::optional<SceneData::CaptionSize> SceneData::captionSize(double scale) {
  for (CaptionSize size : {CaptionSize::compact, CaptionSize::standard, CaptionSize::large})
    if (scale == scaleOf(size)) return size;
  return std::nullopt;
}

// The bounds themselves count as standard: 0.92 and 1.1 are standard, 0.91 is compact and 1.11 is
// large. A scene without a scale is standard too.
SceneData::CaptionSize SceneData::chosenSize(std::optional<double> scale) {
  if (!scale) return CaptionSize::standard;
  if (*scale < 0.92) return CaptionSize::compact;
  if (*scale > 1.1) return CaptionSize::large;
  return CaptionSize::standard;
}

SceneData::SceneData(std::shared_ptr<OpenEpisode> episode, ProducerData* producer, Input input, Desk* desk,
                     QObject* parent)
    : QObject(parent),
      episode_(std::move(episode)),
      producer_(producer),
      input_(std::move(input)),
      desk_(desk),
      renderer_([](const ClipRender::Clip& clip, const ClipRender::Played& played, const ClipRender::Look& look,
                   const fs::path& into, std::stop_token stop) {
        return ClipRender::render(clip, played, look, into, [] {}, std::move(stop));
      }),
      art_(Art::live()) {
  playTimer_.callOnTimeout(this, &SceneData::followPreview);
  if (episode_) connect(episode_.get(), &OpenEpisode::historyChanged, this, &SceneData::notify);
  if (episode_) connect(episode_.get(), &OpenEpisode::transcriptsChanged, this, &SceneData::notify);
  if (producer_) connect(producer_.data(), &ProducerData::workingChanged, this, &SceneData::notify);
}

SceneData::~SceneData() {
  following_.request_stop();
  artStop_.request_stop();
  // The player belongs to the episode, which is shared and may live on, so a preview begun here
  // has to be ended here.
  if (previewing_ && episode_) {
    episode_->player()->pause();
    episode_->preview(std::nullopt);
  }
  // A take being recorded goes with the model; one being stored is the episode's already.
  if (capture_ && take_ && !finishing_) {
    auto capture = std::move(capture_);
    (void)capture->stop();
    removeTake(take_->url, take_->peaks);
  }
  // The stop comes before the wait, otherwise closing would last as long as the rest of the
  // render. The wait keeps the members alive until the task has ended.
  makeStop_.request_stop();
  makeTask_.waitForFinished();
  if (desk_) desk_->removeEnding(this);
}

// Both signals go out, as a change of state can also change the drawn frame. The playback position
// sends frameChanged alone, see setPlayedAt.
void SceneData::notify() {
  Q_EMIT changed();
  Q_EMIT frameChanged();
}

const std::optional<SceneVideo>& SceneData::scene() const { return episode_->episode().scene; }

// A missing transcript is reported first, even when the scene is unwritten as well. A scene with
// no lines counts as unwritten.
std::optional<SceneData::Empty> SceneData::empty() const {
  if (episode_->transcripts().empty()) return Empty::noTranscript;
  if (!scene() || scene()->lines.empty()) return Empty::unwritten;
  return std::nullopt;
}

bool SceneData::isRecorded() const { return scene() && scene()->voice; }

// A voice was recorded but no words are known for it, so captions can't follow it.
bool SceneData::unheard() const { return scene() && scene()->voice && scene()->voice->words.empty(); }

bool SceneData::writing() const {
  return producer_ && producer_->runs(ProducerJob::scene, *episode_);
}

// Any job of the producer blocks writing, not just a scene job. So do a recording in progress and
// a video being made, which both depend on the lines staying as they are.
bool SceneData::canWrite() const {
  return producer_ && !producer_->working() && !episode_->transcripts().empty() && phase_ == Phase::off &&
         making_.kind != Making::Kind::working;
}

// The photo is offered only while the packaging has one. Video has a name in the table above but
// is not among the choices here.
std::vector<Moment::Behind> SceneData::behinds() const {
  std::vector<Moment::Behind> allowed{Moment::Behind::cover};
  if (episode_->episode().packaging.photo) allowed.push_back(Moment::Behind::photo);
  allowed.push_back(Moment::Behind::waveform);
  allowed.push_back(Moment::Behind::scenes);
  return allowed;
}

// A stored background that isn't on offer now shows as the cover. The scene is left unchanged, so
// a photo choice shows again once there is a photo.
Moment::Behind SceneData::behind() const {
  if (!scene()) return Moment::Behind::cover;
  const auto allowed = behinds();
  return std::ranges::find(allowed, scene()->behind) != allowed.end() ? scene()->behind : Moment::Behind::cover;
}

QString SceneData::lengthTag() const {
  std::int64_t frames = 0;
  if (scene()) {
    if (scene()->voice)
      frames = scene()->voice->source.frames;
    else
      frames = scene()->words() * 60 * rate / SceneVideo::wordsPerMinute;
  }
  // Adding half the rate rounds to the nearest second: 12.5 seconds become 13 and 12.4 become 12.
  // Without a voice the frames are an estimate from the word count; at 150 words a minute, 75
  // words would make 30 seconds.
  return SceneTexts::lengthTag((frames + rate / 2) / rate, isRecorded());
}

double SceneData::progress() const {
  if (!playing_ || !scene() || !scene()->voice || scene()->voice->source.frames <= 0) return 0;
  // The position may run past the end of the take, so the share is capped at 1. The check above
  // keeps a take of no frames from dividing by zero.
  return std::min(1.0, double(playedAt_) / double(scene()->voice->source.frames));
}

QStringList SceneData::starts() const {
  QStringList texts;
  if (!scene()) return texts;
  for (std::int64_t start : scene()->lineStarts()) texts.push_back(clockText(std::max<std::int64_t>(start, 0)));
  return texts;
}

// The episode's own language wins, then the one detected in the script's joined lines, then
// English. An empty result of the detection counts as none.
std::string SceneData::language() const {
  const auto& episode = episode_->episode();
  if (!episode.language.empty()) return episode.language;
  std::string joined;
  if (scene())
    for (const auto& line : scene()->lines) joined += (joined.empty() ? "" : " ") + line.text;
  if (input_.language)
    if (auto found = input_.language(joined); found && !found->empty()) return *found;
  return "en";
}

const std::optional<VezuveVor::MomentWords>& SceneData::voiceWords() const {
  static const std::optional<VezuveVor::MomentWords> none;
  if (!scene() || !scene()->voice) return none;
  const auto& voice = *scene()->voice;
  // The pages are kept with the voice they were made from and rebuilt only when it differs, since
  // the captions ask for them on every frame. A returned reference holds until the next rebuild.
  if (!pages_ || pages_->first != voice)
    pages_.emplace(voice, VezuveVor::MomentWords(voice.words, std::max<std::int64_t>(voice.source.frames, 0)));
  return pages_->second;
}

// Captions come from the recorded words when there are any and nothing is being recorded;
// otherwise they are made from the script. `lit` is how many words, from the first, are
// highlighted.
std::optional<SceneData::Shown> SceneData::shown() const {
  const auto& scene = this->scene();
  if (scene && scene->captions == Moment::Captions::none) return std::nullopt;
  const bool line = scene && scene->captions == Moment::Captions::line;
  if (phase_ == Phase::off && scene && scene->voice) {
    const auto& pages = voiceWords();
    if (pages && !pages->pages.empty()) {
      // A moment with no page to show falls back to a default Shown, and the page index is then
      // held within the list, so the lookup below stays in range.
      const auto at = pages->shown(playing_ ? playedAt_ : 0).value_or(VezuveVor::MomentWords::Shown{});
      Shown shown;
      const auto& page = pages->pages[std::min(at.page, pages->pages.size() - 1)];
      for (std::size_t i = page.words.lower; i < page.words.upper && i < pages->words.size(); ++i)
        shown.words.push_back(pages->words[i].text);
      // For a page of four words with two said: line captions light all 4, word captions light 2
      // while playing and 1 when stopped. The next line brings that 1 down to 0 for a page without
      // words.
      shown.lit = line ? shown.words.size() : playing_ ? std::min(at.said, shown.words.size()) : 1;
      shown.lit = std::min(shown.lit, shown.words.size());
      return shown;
    }
  }
  std::string text;
  if (scene && !scene->lines.empty()) {
    // While recording, the text is the line being read, and there is none if `current_` is unset
    // or past the end. Otherwise the first line stands as a sample.
    if (phase_ == Phase::recording)
      text = current_ && *current_ < scene->lines.size() ? scene->lines[*current_].text : std::string();
    else
      text = scene->lines.front().text;
  }
  Shown shown;
  std::size_t from = 0;
  // Takes the first page of words at most. Runs of white space count as one gap, so no empty words
  // arise.
  while (shown.words.size() < VezuveVor::MomentWords::pageWords) {
    from = text.find_first_not_of(" \t\n\r\f\v", from);
    if (from == std::string::npos) break;
    const auto to = text.find_first_of(" \t\n\r\f\v", from);
    shown.words.push_back(text.substr(from, to == std::string::npos ? std::string::npos : to - from));
    if (to == std::string::npos) break;
    from = to;
  }
  if (shown.words.empty()) return std::nullopt;
  shown.lit = line ? shown.words.size() : 1;
  return shown;
}

std::vector<double> SceneData::bars() const {
  const ClipLayout layout(Moment::Size::vertical);
  const auto& scene = this->scene();
  // The loaded sound is used only if it was read from the current voice; after a new take the old
  // sound must not drive the bars.
  if (sound_ && scene && scene->voice && soundOf_ == scene->voice->source.id) {
    std::int64_t at = 0;
    if (playing_) {
      // Converts the position from the studio's rate to the sound's own: at 48000 and 8000, frame
      // 96000 becomes 16000. The check on the next line matters because casting a double that
      // doesn't fit an integer is undefined.
      const double position = sound_->rate * double(playedAt_) / double(rate);
      at = std::isfinite(position) && position >= 0 && position < 9e15 ? std::int64_t(position) : 0;
    } else {
      // Stopped, the bars show the middle of the sound. Samples count every channel: 96000 samples
      // in 2 channels are 48000 frames, so the middle is 24000.
      at = std::int64_t(sound_->samples.size()) / std::max(sound_->channels, 1) / 2;
    }
    return ClipWriter::bars(*sound_, at, layout);
  }
  // Without sound there are still as many bars as the layout asks for, all at zero.
  return std::vector<double>(std::size_t(std::max(layout.bars, 0)), 0.0);
}

void SceneData::apply(const SceneVideo& scene) {
  (void)episode_->apply(VezuveVor::Edit::setScene(scene), Change::scene);
}

QCoro::Task<> SceneData::write() {
  if (!producer_ || !canWrite()) co_return;
  // This object and the producer can both go while the job runs, so they are watched through
  // QPointers, and the episode is held by a shared pointer of its own. After the await no member
  // may be touched before `self` is checked.
  QPointer<SceneData> self(this);
  QPointer<ProducerData> producer = producer_;
  producer->setOpen(true);
  const auto before = scene() ? scene()->lines : std::vector<SceneVideo::Line>{};
  const bool again = !before.empty();
  QString prompt = SceneTexts::prompt;
  if (again) prompt += SceneTexts::promptAgain;
  prompt += SceneTexts::promptEnd;
  auto episode = episode_;
  auto running = producer->run(ProducerJob::scene, prompt, again ? SceneTexts::askedAgain : SceneTexts::askedFirst,
                               episode);
  (void)co_await std::move(running);
  if (!producer) co_return;
  const auto& now = episode->episode().scene;
  const auto after = now ? now->lines : std::vector<SceneVideo::Line>{};
  // Whether the job wrote anything is judged by the lines alone: if they equal those from before,
  // the producer says so, in words that depend on whether there was a script already.
  if (after == before)
    producer->say(ProducerNote(again ? ProducerNote::Kind::sceneUnfinished : ProducerNote::Kind::sceneUnwritten),
                  *episode);
  if (self) self->notify();
}

// The connection's context is this object, so the callback is dropped when it goes; the coroutine
// itself may still run on, which is why write() guards its pointers.
void SceneData::writeScript() { QCoro::connect(write(), this, [] {}); }

void SceneData::set(const VezuveVor::EntityID& id, const std::string& text) {
  if (!scene()) return;
  SceneVideo changed = *scene();
  const auto line = std::ranges::find_if(changed.lines, [&](const SceneVideo::Line& each) { return each.id == id; });
  // An unknown id or an unchanged text makes no edit, so leaving a field untouched does not reach
  // the episode.
  if (line == changed.lines.end() || line->text == text) return;
  line->text = text;
  apply(changed);
}

void SceneData::setLine(const QString& id, const QString& text) {
  set(VezuveVor::EntityID{id.toStdString()}, text.toStdString());
}

void SceneData::choose(Moment::Behind behind) {
  if (!scene() || scene()->behind == behind) return;
  SceneVideo changed = *scene();
  changed.behind = behind;
  apply(changed);
}

void SceneData::choose(Moment::Captions captions) {
  if (!scene() || scene()->captions == captions) return;
  SceneVideo changed = *scene();
  changed.captions = captions;
  apply(changed);
}

// A name not in the table changes nothing; the two below work alike.
void SceneData::chooseBehind(const QString& name) {
  for (std::size_t i = 0; i < std::size(behindWords); ++i)
    if (name == QLatin1String(behindWords[i])) choose(Moment::allBehinds[i]);
}

void SceneData::chooseCaptions(const QString& name) {
  for (std::size_t i = 0; i < std::size(captionNames); ++i)
    if (name == QLatin1String(captionNames[i])) choose(Moment::allCaptions[i]);
}

void SceneData::chooseCaptionSizeNamed(const QString& name) {
  for (std::size_t i = 0; i < std::size(sizeNames); ++i)
    if (name == QLatin1String(sizeNames[i])) chooseCaptionSize(CaptionSize(i));
}

// Phase and line are set together before the one signal, so no listener sees the new phase with
// the old line.
void SceneData::setPhase(Phase phase, std::optional<std::size_t> current) {
  if (phase_ == phase && current_ == current) return;
  phase_ = phase;
  current_ = current;
  notify();
}

void SceneData::setCurrent(std::optional<std::size_t> current) {
  if (current_ == current) return;
  current_ = current;
  notify();
}

void SceneData::setProblem(std::optional<QString> problem) {
  if (problem_ == problem) return;
  problem_ = std::move(problem);
  notify();
}

void SceneData::setMaking(Making making) {
  if (making_ == making) return;
  making_ = std::move(making);
  notify();
}

void SceneData::setArtState(ArtState state) {
  if (artState_ == state) return;
  artState_ = std::move(state);
  notify();
}

// Runs with playback, so only the frame is told to redraw; views that listen to `changed` stay
// untouched.
void SceneData::setPlayedAt(std::int64_t at) {
  if (playedAt_ == at) return;
  playedAt_ = at;
  Q_EMIT frameChanged();
}

void SceneData::setStage(ClipsData* stage) {
  // Dropping the old connection first also matters when the same stage is set again: a second
  // connection would notify twice for each change.
  if (stage_) disconnect(stage_, &ClipsData::countChanged, this, &SceneData::notify);
  stage_ = stage;
  // The stage's clips land after its words are read: "the top clip" follows them.
  if (stage_) connect(stage_, &ClipsData::countChanged, this, &SceneData::notify);
  notify();
}

// The stage gives the base look, or a default one without a stage; look() then lays the scene's
// art and caption scale over it.
ClipRender::Look SceneData::frameLook() const { return look(stage_ ? stage_->frameLook() : ClipRender::Look{}); }

void SceneData::makeVideo() {
  if (stage_) make(frameLook(), stage_->folder());
}

bool SceneData::hasTopClip() const { return stage_ && !stage_->clips().empty(); }

void SceneData::useTopClip() {
  if (!stage_) return;
  const auto clips = stage_->clips();
  if (!clips.empty()) useExcerpt(clips.front().moment, stage_->reading());
}

QString SceneData::palette() const {
  return stage_ ? QString::fromStdString(stage_->look().palette) : QStringLiteral("midnight");
}

QVariantMap SceneData::texts() {
  QVariantMap texts;
  for (const auto& [key, text] : SceneTexts::shown) texts.insert(QString::fromUtf8(key), QString::fromUtf8(text));
  return texts;
}

// For views.

QString SceneData::behindName(Moment::Behind behind) { return QLatin1String(behindWords[std::size_t(behind)]); }

QString SceneData::emptyText() const {
  const auto empty = this->empty();
  if (!empty) return {};
  return *empty == Empty::noTranscript ? QStringLiteral("noTranscript") : QStringLiteral("unwritten");
}

// Goes through behind(), so the name is always one of behindNames, even when the stored choice is
// no longer on offer.
QString SceneData::behindName() const { return behindName(behind()); }

QStringList SceneData::behindNames() const {
  QStringList names;
  for (auto each : behinds()) names.push_back(behindName(each));
  return names;
}

QString SceneData::captionsName() const {
  return QLatin1String(captionNames[std::size_t(scene() ? scene()->captions : Moment::Captions::word)]);
}

// Uses the ranges of chosenSize, so an in-between scale still has a name to show as selected.
QString SceneData::captionSizeName() const {
  return QLatin1String(sizeNames[std::size_t(chosenSize(scene() ? scene()->captionScale : std::nullopt))]);
}

// While recording with `current_` at 1, row 1 is lit, the others are dimmed and all are locked. In
// a phase other than recording the rows are locked but none is dimmed.
QVariantList SceneData::lineRows() const {
  QVariantList rows;
  if (!scene()) return rows;
  const auto starts = this->starts();
  for (std::size_t i = 0; i < scene()->lines.size(); ++i) {
    const auto& line = scene()->lines[i];
    const bool lit = current_ && *current_ == i;
    rows.push_back(QVariantMap{{QStringLiteral("id"), QString::fromStdString(line.id.value)},
                               {QStringLiteral("beat"), QString::fromStdString(line.beat)},
                               {QStringLiteral("text"), QString::fromStdString(line.text)},
                               {QStringLiteral("start"), qsizetype(i) < starts.size() ? starts[qsizetype(i)] : QString()},
                               {QStringLiteral("lit"), lit},
                               {QStringLiteral("dimmed"), phase_ == Phase::recording && !lit},
                               {QStringLiteral("locked"), phase_ != Phase::off}});
  }
  return rows;
}

QString SceneData::savedText() const {
  const auto saved = this->saved();
  if (!saved) return {};
  return SceneTexts::savedIn(ClipsData::shownFolder(saved->file.parent_path()), byteCount(saved->bytes));
}

QString SceneData::recordedText() const {
  return SceneTexts::recorded(clockText(isRecorded() ? scene()->voice->source.frames : 0));
}

QString SceneData::phoneNote() const {
  if (playing_) return SceneTexts::playingNote;
  if (isRecorded()) return SceneTexts::voiceNote(clockText(scene()->voice->source.frames));
  return SceneTexts::recordNote;
}

// One note at a time: a problem comes before a failed art job, and that before the hint about
// unheard words. The hint is left out when captions are off, as they don't need the words then.
QString SceneData::note() const {
  if (problem_) return *problem_;
  if (artState_.kind == ArtState::Kind::failed) return artState_.message;
  // unheard() is true only with a scene, so it has to stay first for the scene to be read here.
  if (unheard() && scene()->captions != Moment::Captions::none && phase_ == Phase::off) return SceneTexts::unheard;
  return {};
}

QString SceneData::artStateName() const {
  switch (artState_.kind) {
    case ArtState::Kind::idle: return QStringLiteral("idle");
    case ArtState::Kind::confirmStills: return QStringLiteral("confirmStills");
    case ArtState::Kind::confirmMotion: return QStringLiteral("confirmMotion");
    case ArtState::Kind::generating:
      return artState_.motion ? QStringLiteral("generatingMotion") : QStringLiteral("generatingStills");
    case ArtState::Kind::failed: return QStringLiteral("failed");
  }
  return {};
}

// An empty list of art counts as none, which artTag relies on before it reads the size.
bool SceneData::hasArt() const { return scene() && scene()->sceneArt && !scene()->sceneArt->empty(); }

QString SceneData::artTag() const {
  if (!hasArt()) return {};
  return SceneTexts::artTag(qint64(scene()->sceneArt->size()), scene()->sceneMotion.value_or(false));
}

// Replaces the art and the caption scale in the base and leaves its other fields as they came.
ClipRender::Look SceneData::look(ClipRender::Look base) const {
  base.sceneArts = artImages();
  base.sceneArt = currentArt();
  // With no current image the first one stands in, so a scene with art has a picture before
  // playback picks one.
  if (!base.sceneArt && !base.sceneArts.empty()) base.sceneArt = base.sceneArts.front();
  base.captionScale = scene() && scene()->captionScale ? *scene()->captionScale : 1.0;
  return base;
}

}  // namespace Corvane
