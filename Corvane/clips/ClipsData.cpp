/*
 * Keeps the state of the clips stage of one open episode: the words read from it, the clips made
 * of them, the selected clip, a preview, a render and a ranking turn. The getters go through
 * reading(), which starts a worker when the episode has moved on and answers with the last words
 * read until landed() puts the new ones in place. Edits go through change() to the episode, whose
 * signals come back as tellShown(). A render works from copies on another worker and posts its
 * progress and its end to the main thread, where all the members are changed.
 */
#include "ClipsData.hpp"

#include "AppRouter.hpp"
#include "ClipsTexts.hpp"
#include "ByteCount.hpp"
#include "CoverPhoto.hpp"
#include "ShowCoverPainter.hpp"
#include "Desk.hpp"
#include "Launch.hpp"
#include "OpenEpisode.hpp"
#include "Player.hpp"
#include "ProducerData.hpp"
#include "Reveal.hpp"
#include "StudioSetup.hpp"

#include <Agents.hpp>
#include <VezuveVor/document/Edit.hpp>
#include <VezuveVor/show/Excerpt.hpp>
#include <VezuveVor/time/TimeMap.hpp>
#include <VezuveVor/words/Cleanup.hpp>
#include <VezuveVor/words/Respelling.hpp>
#include <VezuveVor/words/Transcript.hpp>
#include <VezuveVor/words/Spoken.hpp>

#include <QCoroFuture>
#include <QDir>
#include <QLocale>
#include <QQmlEngine>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <span>

namespace Corvane {

using VezuveVor::Moment;

namespace {

// Episodes the Producer was asked to rank on their own in this run.
std::set<std::string>& briefed() {
  // Lives as long as the process and is shared by every ClipsData, so a second model of the same
  // episode does not ask again.
  static std::set<std::string> ids;
  return ids;
}

}  // namespace

// Setup, scene, producer and desk may be null, and each use tests for it; the episode is used
// without a test and must be there.
ClipsData::ClipsData(std::shared_ptr<OpenEpisode> episode, StudioSetup* setup, std::optional<std::int64_t> number,
                     QString movies, std::shared_ptr<QObject> scene, ProducerData* producer, Desk* desk,
                     QObject* parent)
    : QObject(parent),
      episode_(std::move(episode)),
      setup_(setup),
      number_(number),
      movies_(std::move(movies)),
      scene_(std::move(scene)),
      producer_(producer),
      desk_(desk),
      renderer_(ClipRender::render) {
  // The scene is held by a shared pointer. Without this the QML engine could take an object
  // without a parent for its own and delete it under that pointer.
  if (scene_) QQmlEngine::setObjectOwnership(scene_.get(), QQmlEngine::CppOwnership);
  // The words are read on a worker; the first clip is selected when they land.
  startReading();
  // saved() compares against this list, so a remembered render counts as current until the moments
  // change.
  renderedMoments_ = episode_->episode().moments;
  if (auto saved = remembered()) render_ = {Render::State::saved, 0, 0, std::move(*saved)};
  previewTimer_.setTimerType(Qt::PreciseTimer);
  connect(&previewTimer_, &QTimer::timeout, this, &ClipsData::followPreview);
  connect(&rankTimer_, &QTimer::timeout, this, &ClipsData::refreshRanking);
  // What the screen shows follows the episode, its words and the model's own state.
  OpenEpisode* open = episode_.get();
  for (auto signal : {&OpenEpisode::historyChanged, &OpenEpisode::transcriptsChanged,
                      &OpenEpisode::transcriptsVersionChanged})
    connect(open, signal, this, &ClipsData::tellShown);
  // tellShown() emits only shownChanged and countChanged. Neither belongs in this list, or it
  // would call itself without end.
  for (auto signal : {&ClipsData::selectedChanged, &ClipsData::previewingChanged, &ClipsData::previewAtChanged,
                      &ClipsData::renderChanged, &ClipsData::shownInFileManagerChanged, &ClipsData::rankingChanged})
    connect(this, signal, this, &ClipsData::tellShown);
  if (producer_) connect(producer_, &ProducerData::workingChanged, this, &ClipsData::tellShown);
  // The brain's readiness is found out after the screen may have shown: the button follows it,
  // and a shown stage asks on its own once the brain is ready.
  if (producer_ && producer_->agents())
    connect(producer_->agents(), &Agents::changed, this, [this] {
      tellShown();
      // A router is held only between appear() and disappear(), so it tells whether the stage is
      // shown.
      if (router_) appear();
    });
}

void ClipsData::setNumber(std::optional<std::int64_t> number) {
  if (number_ == number) return;
  number_ = number;
  tellShown();
}

// Asking for the clips also starts a reading when the words are out of date. shownChanged goes out
// on each call, countChanged only when the length of the list differs from the one told last.
void ClipsData::tellShown() {
  const int count = int(clips().size());
  Q_EMIT shownChanged();
  if (count != count_) {
    count_ = count;
    Q_EMIT countChanged();
  }
}

void ClipsData::setTab(ClipsTab tab) {
  if (tab_ == tab) return;
  tab_ = tab;
  Q_EMIT tabChanged();
  mirrorTab();
  // Leaving the scene tab stops its preview and ends a line recording in progress.
  if (tab_ != ClipsTab::scene) {
    stopScene();
  }
}

// Puts the stage on screen. The old connection is dropped first, so that appearing twice does not
// take a wanted tab twice. A wish made before the connection sent its signal to nobody, hence the
// direct call to takeWantedTab(). The scene is stopped here too because setTab() returns early
// when the tab stays the same.
void ClipsData::appear(QObject* router, QObject* desk) {
  disconnect(wanted_);
  router_ = qobject_cast<AppRouter*>(router);
  shownDesk_ = qobject_cast<Desk*>(desk);
  if (router_) wanted_ = connect(router_, &AppRouter::wantsClipsTabChanged, this, &ClipsData::takeWantedTab);
  takeWantedTab();
  mirrorTab();
  if (tab_ != ClipsTab::scene) {
    stopScene();
  }
  appear();
}

// Forgetting the router also keeps a later change of the agents from starting a ranking for a
// stage that is not shown.
void ClipsData::disappear() {
  disconnect(wanted_);
  router_ = nullptr;
  shownDesk_ = nullptr;
  stopPreview();
  stopScene();
}

void ClipsData::stopScene() {
  // The scene's model sits above this one: reached through its invokable operations.
  if (!scene_) return;
  // Both operations are found by name at run time, so renaming them in the scene's model breaks
  // these calls without a compile error.
  QMetaObject::invokeMethod(scene_.get(), "stopPreview");
  QMetaObject::invokeMethod(scene_.get(), "cancel");
}

// A wanted tab is taken once and then cleared. If the clearing signals a change, this runs again
// and ends at the empty wish.
void ClipsData::takeWantedTab() {
  if (!router_) return;
  const auto wanted = router_->wantsClipsTab();
  if (!wanted) return;
  setTab(*wanted);
  router_->setWantsClipsTab(std::nullopt);
}

// The comparison keeps the desk from being told a tab it already has.
void ClipsData::mirrorTab() {
  if (shownDesk_ && shownDesk_->clipsTab() != tab_) shownDesk_->setClipsTab(tab_);
}

// Blocks until the render's worker has returned, which the stop request brings forward. A reading
// under way is not waited for: it works on copies, and read() checks that the model still lives
// before it touches anything.
ClipsData::~ClipsData() {
  renderStop_.request_stop();
  renderTask_.waitForFinished();
  if (desk_) desk_->removeEnding(this);
}

namespace {

// The reading of an episode with no words: what the stage reads before its words have landed.
const VezuveVor::ProducerReading& unread() {
  // Built on the first call and kept for the whole run, so reading() can hand out a reference to
  // it.
  static const VezuveVor::ProducerReading none = [] {
    const VezuveVor::Episode document = VezuveVor::Episode::makeNew("", 0, 1);
    VezuveVor::Spoken spoken(document, VezuveVor::Transcripts{});
    VezuveVor::Cleanup cleanup(spoken, document);
    return VezuveVor::ProducerReading(std::move(spoken), std::move(cleanup), {});
  }();
  return none;
}

// The episode's words as the clips read them, and the clips of its moments: the costly part,
// done on a worker from copies.
std::shared_ptr<const VezuveVor::ProducerReading> readWords(const VezuveVor::Episode& document,
                                                            const OpenEpisode::Transcripts& held) {
  VezuveVor::Transcripts transcripts;
  for (const auto& [source, transcript] : held) transcripts.emplace(source, transcript);
  VezuveVor::Spoken spoken(document, transcripts);
  // The cleanup is made from the spoken words, so it has to come before they are moved into the
  // reading.
  VezuveVor::Cleanup cleanup(spoken, document);
  return std::make_shared<const VezuveVor::ProducerReading>(std::move(spoken), std::move(cleanup), document.cuts);
}

// A clip's title spelled as its captions are: the brand kit's respellings apply to it as they do
// to the words heard, also to a title written before a respelling was added.
std::string respelledTitle(const std::string& title, std::span<const VezuveVor::Respelling> names) {
  // With no respellings the title comes back untouched. Otherwise it is split at spaces and joined
  // with single ones, so a double space inside it becomes one. The words carry zero times because
  // only their text is used.
  if (names.empty()) return title;
  VezuveVor::Transcript words;
  for (const QString& word : QString::fromStdString(title).split(u' ', Qt::SkipEmptyParts))
    words.words.push_back({word.toStdString(), 0, 0, VezuveVor::Transcript::Word::Kind::word, 0});
  QStringList spelled;
  for (const auto& word : words.respelled(names).words) spelled << QString::fromStdString(word.text);
  return spelled.join(u' ').toStdString();
}

// Keeps the order of the moments but leaves out those whose words cannot be found, so the list can
// be shorter than the episode's and an index in one does not fit the other. The respelled title
// goes into the list's copy of the moment.
std::vector<ClipsData::Shown> clipsOf(const std::vector<Moment>& moments, const VezuveVor::ProducerReading& reading,
                                      std::span<const VezuveVor::Respelling> names) {
  std::vector<ClipsData::Shown> shown;
  for (const Moment& moment : moments)
    if (auto words = VezuveVor::MomentWords::of(moment, reading)) {
      shown.push_back({moment, std::move(*words)});
      shown.back().moment.title = respelledTitle(moment.title, names);
    }
  return shown;
}

}  // namespace

// Tells one state of the words from another. The version and the number of transcripts share one
// integer: version 3 with 2 transcripts gives 3000002, which stays distinct below a million
// transcripts. The moments are left out on purpose: changing them needs no new reading, and
// clips() rebuilds its list from the words it has.
ClipsData::ReadingKey ClipsData::readingKey() const {
  const VezuveVor::Episode& document = episode_->episode();
  // Every added, replaced or respelled transcript moves the version, so captions never go stale.
  return {episode_->transcriptsVersion() * 1000000 + std::int64_t(episode_->transcripts().size()), document.takes,
          document.cuts, document.marks};
}

bool ClipsData::wordsCurrent() const { return read_ && read_->key == readingKey(); }

// Called from const getters, so it must cost little when nothing changed: it returns when the
// words held, or those being read, already have this key. The key is noted before read() starts,
// so a getter called meanwhile does not start the same work again. A newer key replaces the note
// while the older worker runs on, and landed() sorts out what arrives.
void ClipsData::startReading() const {
  auto key = readingKey();
  if ((read_ && read_->key == key) || reading_ == key) return;
  reading_ = key;
  const_cast<ClipsData*>(this)->read(std::move(key));
}

QCoro::Task<> ClipsData::read(ReadingKey key) {
  // Copies go to the worker; what it read lands on the main thread while this model lives, and
  // landed() looks again at what the episode holds by then.
  QPointer<ClipsData> self(this);
  // The lambda owns copies of all it reads, so the episode can be edited on the main thread while
  // the worker runs.
  auto reading = QtConcurrent::run([document = episode_->episode(), transcripts = episode_->transcripts(),
                                    names = episode_->names()] {
    auto words = readWords(document, transcripts);
    auto clips = clipsOf(document.moments, *words, names);
    return Made{std::move(words), document.moments, std::move(clips)};
  });
  auto made = std::make_shared<Made>(co_await std::move(reading));
  // A worker that finished before the await resumes this at once, inside the getter that asked for
  // the words: they land from the event loop instead, never in the middle of a caller.
  if (!self) co_return;
  // Naming the model as the timer's context also drops the call if the model is destroyed before
  // it fires.
  QTimer::singleShot(0, self, [self, key = std::move(key), made]() mutable {
    if (self) self->landed(std::move(key), std::move(made->reading), std::move(made->moments), std::move(made->clips));
  });
}

// Puts words that were read in place, from a worker or from readNow(). Both the reading and the
// list made with it are stored, so the next clips() finds them ready unless the moments changed
// meanwhile.
void ClipsData::landed(ReadingKey key, std::shared_ptr<const VezuveVor::ProducerReading> reading,
                       std::vector<Moment> moments, std::vector<Shown> clips) {
  // Only this reading's own note is cleared; a newer one still under way keeps its note and is not
  // started twice.
  if (reading_ == key) reading_.reset();
  // Words read before a later reading landed (one read at once for a render or trim) are dropped.
  if (read_ && read_->key != key && wordsCurrent()) return;
  // Taken before read_ is filled: only the first words to land choose a clip, and only if none was
  // chosen before.
  const bool first = !read_;
  read_ = Read{std::move(key), reading};
  made_ = Made{std::move(reading), std::move(moments), std::move(clips)};
  if (first && !selected_ && !made_->clips.empty()) setSelected(made_->clips.front().moment.id);
  tellShown();
  // The episode moved on while these words were read: read them again.
  startReading();
}

// Reads on the calling thread and blocks it, for work that must not use older words. A worker
// still busy with the same key may land afterwards and replaces these words with equal ones.
void ClipsData::readNow() {
  if (wordsCurrent()) return;
  const VezuveVor::Episode& document = episode_->episode();
  auto reading = readWords(document, episode_->transcripts());
  auto clips = clipsOf(document.moments, *reading, episode_->names());
  landed(readingKey(), std::move(reading), document.moments, std::move(clips));
}

// May answer with older words, or with the empty reading before the first have landed. Do not keep
// the reference across a landing, which replaces what it points to.
const VezuveVor::ProducerReading& ClipsData::reading() const {
  startReading();
  return read_ ? *read_->reading : unread();
}

// The list is kept until the reading or the moments differ from those it was made from. A changed
// title or size therefore rebuilds it from the same words. The rebuild replaces the vector, so a
// caller that goes on to edit must copy what it needs, as current() does.
const std::vector<ClipsData::Shown>& ClipsData::clips() const {
  const auto& reading = this->reading();
  const auto& moments = episode_->episode().moments;
  const auto* held = read_ ? read_->reading.get() : nullptr;
  // Readings are compared by address: each landing brings its own object, which is cheaper to tell
  // apart than the words themselves.
  if (!made_ || made_->reading.get() != held || made_->moments != moments)
    made_ = Made{read_ ? read_->reading : nullptr, moments,
                 held ? clipsOf(moments, reading, episode_->names()) : std::vector<Shown>{}};
  return made_->clips;
}

// A selected moment missing from the list falls back to the first clip without clearing the
// selection, so the choice holds again if the moment returns, for example after an undo.
std::optional<ClipsData::Shown> ClipsData::current() const {
  const auto& all = clips();
  if (all.empty()) return std::nullopt;
  if (selected_)
    for (const auto& clip : all)
      if (clip.moment.id == *selected_) return clip;
  return all.front();
}

// The order matters: missing transcripts are told at once, but an empty list means nothing until
// the words have been read, so no reason is given in between.
std::optional<ClipsData::Empty> ClipsData::empty() const {
  if (episode_->transcripts().empty()) return Empty::noTranscript;
  if (!wordsRead()) return std::nullopt;
  if (clips().empty()) return Empty::nothing;
  return std::nullopt;
}

int ClipsData::picked() const {
  const auto& all = clips();
  return int(std::count_if(all.begin(), all.end(), [](const Shown& c) { return c.moment.picked; }));
}

int ClipsData::fromSentence() const {
  const auto& all = clips();
  return int(std::count_if(all.begin(), all.end(), [](const Shown& c) { return c.moment.fromSentence(); }));
}

// Counts one movie per picked clip and size: two picked clips with three sizes and one size make
// 4. The render takes this number as its total.
int ClipsData::videos() const {
  int count = 0;
  for (const auto& clip : clips())
    if (clip.moment.picked) count += int(clip.moment.sizes.size());
  return count;
}

// A source with video counts only when a take uses it.
bool ClipsData::hasVideo() const {
  const auto& document = episode_->episode();
  return std::any_of(document.takes.begin(), document.takes.end(), [&](const VezuveVor::Take& take) {
    const auto* source = document.source(take.source);
    return source && source->video;
  });
}

// Offers only what the episode can fill. A continue leaves the choice out, a break lets it reach
// the push below; cover and waveform need nothing from the episode.
std::vector<Moment::Behind> ClipsData::behinds() const {
  const auto& document = episode_->episode();
  std::vector<Moment::Behind> offered;
  for (const Moment::Behind behind : Moment::allBehinds) {
    switch (behind) {
      case Moment::Behind::photo:
        if (!document.packaging.photo) continue;
        break;
      case Moment::Behind::video:
        if (!hasVideo()) continue;
        break;
      case Moment::Behind::scenes:
        if (!document.scene || !document.scene->sceneArt || document.scene->sceneArt->empty()) continue;
        break;
      case Moment::Behind::cover:
      case Moment::Behind::waveform:
        break;
    }
    offered.push_back(behind);
  }
  return offered;
}

// The stored choice is not altered when it cannot be offered. A clip set to the photo shows the
// cover while the photo is gone and the photo again once it is back.
Moment::Behind ClipsData::behind(const Moment& moment) const {
  const auto offered = behinds();
  return std::find(offered.begin(), offered.end(), moment.behind) != offered.end() ? moment.behind
                                                                                   : Moment::Behind::cover;
}

// While this clip is previewed, the text is the caption page at the preview's position; otherwise,
// or between pages, it is the clip's own hook.
QString ClipsData::hook(const Shown& clip) const {
  const auto current = this->current();
  if (previewing_ && current && current->moment.id == clip.moment.id) {
    if (const auto shown = clip.words.shown(previewAt_)) {
      const auto& page = clip.words.pages[shown->page];
      QStringList words;
      // The upper bound is not included: a page from 4 to 7 shows words 4, 5 and 6.
      for (std::size_t i = page.words.lower; i < page.words.upper; ++i)
        words << QString::fromStdString(clip.words.words[i].text);
      return words.join(u' ');
    }
  }
  return QString::fromStdString(clip.words.hook());
}

QString ClipsData::title() const {
  const QString title = QString::fromStdString(episode_->episode().title);
  return title.trimmed().isEmpty() ? ClipsTexts::untitled : title;
}

QString ClipsData::numberText() const { return number_ ? ClipsTexts::numberLead + QString::number(*number_) : QString(); }

std::optional<QImage> ClipsData::photo() const {
  const auto& photo = episode_->episode().packaging.photo;
  if (!photo) return std::nullopt;
  auto file = episode_->package().locate(*photo);
  if (!file) return std::nullopt;
  return CoverPhoto::read(QString::fromStdString(file->path().string()), 2400);
}

// The episode's own cover goes first, then the look of the show's brand, then that of the standard
// brand.
VezuveVor::CoverLook ClipsData::look() const {
  if (const auto& chosen = episode_->episode().packaging.cover) return *chosen;
  const auto show = setup_ ? setup_->show() : std::nullopt;
  return ShowCoverPainter::kit(show ? show->brand : Brand::standard());
}

// Gathers all that the frames need from the episode and the show before the worker starts. A
// palette or font name that is not known falls back to midnight and inter, and a missing caption
// scale to 1.
ClipRender::Look ClipsData::frameLook() const {
  const VezuveVor::CoverLook cover = look();
  const auto show = setup_ ? setup_->show() : std::nullopt;
  ClipRender::Look frame;
  frame.title = title();
  frame.show = show ? show->name : QString();
  frame.number = numberText();
  frame.palette = Palettes::fromRaw(cover.palette).value_or(Palette::midnight);
  frame.font = brandFont(QString::fromStdString(cover.font)).value_or(Brand::Font::inter);
  frame.photo = photo();
  if (cover.artwork)
    if (auto file = episode_->package().locate(*cover.artwork))
      frame.artwork = CoverPhoto::read(QString::fromStdString(file->path().string()), 2400);
  const auto& scene = episode_->episode().scene;
  frame.captionScale = scene && scene->captionScale ? *scene->captionScale : 1.0;
  return frame;
}

std::filesystem::path ClipsData::folder() const {
  const auto show = setup_ ? setup_->show() : std::nullopt;
  return ClipRender::episodeFolder(movies_.toStdString(), show ? show->name : QString(), number_, title());
}

QString ClipsData::shownFolder(const std::filesystem::path& folder) {
  const QString clean = QDir::cleanPath(QString::fromStdString(folder.string()));
  const QString home = QDir::cleanPath(Launch::current().home.value_or(QDir::homePath()));
  QStringList names = clean.split(u'/', Qt::SkipEmptyParts);
  const QStringList homeNames = home.split(u'/', Qt::SkipEmptyParts);
  // Compared folder by folder rather than as text, so with the home /home/me the path
  // /home/media/Clips stays whole, while /home/me/Movies/Show is shortened to Movies and Show.
  if (names.size() >= homeNames.size() && names.mid(0, homeNames.size()) == homeNames)
    names = names.mid(homeNames.size());
  return names.join(ClipsTexts::folderStep);
}

void ClipsData::setSelected(std::optional<VezuveVor::EntityID> moment) {
  if (selected_ == moment) return;
  selected_ = std::move(moment);
  Q_EMIT selectedChanged();
}

// Edits a copy of the whole list and hands it over as one change of the episode. An id that is no
// longer there changes nothing. The edit must leave the moment's id alone, as later calls find it
// by that.
void ClipsData::change(const VezuveVor::EntityID& id, const std::function<void(Moment&)>& edit) {
  auto moments = episode_->episode().moments;
  const auto found = std::find_if(moments.begin(), moments.end(), [&](const Moment& m) { return m.id == id; });
  if (found == moments.end()) return;
  edit(*found);
  (void)episode_->apply(VezuveVor::Edit::setMoments(std::move(moments)), Change::clip);
}

// The first call on a clip selects it, the next one picks or unpicks it. With nothing selected the
// first clip already counts as current, so opening it toggles its pick at once.
void ClipsData::open(const VezuveVor::EntityID& moment) {
  const auto current = this->current();
  if (current && current->moment.id == moment) {
    change(moment, [](Moment& m) { m.picked = !m.picked; });
    return;
  }
  stopPreview();
  setSelected(moment);
}

void ClipsData::choose(Moment::Behind behind) {
  if (const auto current = this->current()) change(current->moment.id, [&](Moment& m) { m.behind = behind; });
}

void ClipsData::choose(Moment::Captions captions) {
  if (const auto current = this->current()) change(current->moment.id, [&](Moment& m) { m.captions = captions; });
}

void ClipsData::toggle(Moment::Size size) {
  const auto current = this->current();
  if (!current) return;
  change(current->moment.id, [&](Moment& m) {
    if (std::find(m.sizes.begin(), m.sizes.end(), size) == m.sizes.end()) {
      // Sorted again after adding, so the sizes do not depend on the order they were switched on.
      m.sizes.push_back(size);
      std::sort(m.sizes.begin(), m.sizes.end());
    } else if (std::any_of(m.sizes.begin(), m.sizes.end(), [&](Moment::Size s) { return s != size; })) {
      std::erase(m.sizes, size);
    }
  });
}

// Works out a trim without applying it. It gives nothing when there is no clip, when the reading
// refuses the move, when the new range has no words, or when it runs longer than Moment::longest.
std::optional<Moment> ClipsData::trimmed(int start, int end) const {
  const auto current = this->current();
  if (!current) return std::nullopt;
  const auto& reading = this->reading();
  auto moved = reading.trimmed(current->moment, start, end);
  if (!moved) return std::nullopt;
  const auto words = VezuveVor::MomentWords::of(*moved, reading);
  if (!words || words->length > Moment::longest) return std::nullopt;
  return moved;
}

// The preview stops first because its start and end are about to move.
void ClipsData::trim(int start, int end) {
  stopPreview();
  readNow();  // a trim moves the words as they stand now
  const auto moved = trimmed(start, end);
  if (!moved) return;
  change(moved->id, [&](Moment& m) { m = *moved; });
}

void ClipsData::togglePreview() {
  if (previewing_)
    stopPreview();
  else
    startPreview();
}

// The position goes back to 0 before the timer starts, so the captions do not open on the page
// where the last preview ended.
void ClipsData::startPreview() {
  const auto current = this->current();
  if (!current || previewing_) return;
  Player* player = episode_->player();
  player->seek(current->words.editedStart);
  player->play();
  previewing_ = true;
  Q_EMIT previewingChanged();
  if (previewAt_ != 0) {
    previewAt_ = 0;
    Q_EMIT previewAtChanged();
  }
  previewTimer_.start(ticks_.preview);
}

// Runs on each tick and looks the clip up again, so a range changed meanwhile counts at once. With
// a start of 60000 and a length of 15000, a player at 62500 gives 2500 and the preview ends at
// 75000. It ends too when the player was halted from elsewhere.
void ClipsData::followPreview() {
  const auto current = this->current();
  Player* player = episode_->player();
  if (!previewing_ || !current) return stopPreview();
  const std::int64_t start = current->words.editedStart, end = start + current->words.length;
  const std::int64_t position = player->position();
  if (position < end && player->isPlaying()) {
    if (previewAt_ != position - start) {
      previewAt_ = position - start;
      Q_EMIT previewAtChanged();
    }
    return;
  }
  stopPreview();
}

// Can be called at any time: without a preview it returns before the pause, so playback started
// elsewhere goes on.
void ClipsData::stopPreview() {
  if (!previewing_) return;
  previewTimer_.stop();
  episode_->player()->pause();
  previewing_ = false;
  Q_EMIT previewingChanged();
}

// The result is shown only while the moments equal those the render began with. An edit hides it,
// and undoing that edit brings it back.
std::optional<ClipsData::Saved> ClipsData::saved() const {
  if (render_.state != Render::State::saved || renderedMoments_ != episode_->episode().moments) return std::nullopt;
  return render_.saved;
}

void ClipsData::setRender(Render render) {
  if (render_ == render) return;
  render_ = std::move(render);
  Q_EMIT renderChanged();
}

// Takes everything the worker needs on the main thread first: the words, the picks, the look, the
// folder and copies of the episode. Only then does the worker start, so edits made during the
// render do not reach it.
void ClipsData::renderClips() {
  if (render_.state == Render::State::working) return;
  // The captions burnt in are the words as they stand now, never ones read before a change.
  readNow();
  // Copied out of the list, because the next rebuild of clips() would replace what a reference
  // points to.
  std::vector<Shown> picks;
  for (const auto& clip : clips())
    if (clip.moment.picked) picks.push_back(clip);
  if (picks.empty()) return;
  // Numbered as they come in the episode: the list holds the clips made from sentences newest
  // first, so its order would number the first one picked last.
  std::ranges::stable_sort(picks, {}, [](const Shown& pick) { return pick.moment.start; });
  stopPreview();
  const int files = videos();
  const std::filesystem::path into = folder();
  const ClipRender::Look look = frameLook();
  setRender({Render::State::working, 0, files, {}});
  renderPicks_ = int(picks.size());
  setShown(Reveal::Shown::notAsked);
  renderedMoments_ = episode_->episode().moments;
  // A stop source that was once asked to stop stays so; each render needs a new one, or a render
  // after a cancelled one would end at once.
  renderStop_ = std::stop_source();
  // Quitting stops the render and waits for it, whether or not a Producer is here.
  if (desk_) {
    QPointer<ClipsData> self(this);
    desk_->addEnding(this, [self]() -> QCoro::Task<> {
      if (self) co_await self->cancelRender();
    });
  }
  const VezuveVor::Episode document = episode_->episode();
  const VezuveVor::EpisodePackage package = episode_->package();
  const VezuveVor::VoiceActivity activity = episode_->activity();
  QPointer<ClipsData> self(this);
  renderTask_ = QtConcurrent::run([self, picks = std::move(picks), document, package, activity, look, into,
                                   renderer = renderer_, stop = renderStop_.get_token()] {
    std::vector<std::filesystem::path> written;
    QStringList failed;
    const VezuveVor::TimeMap map(document.cuts);
    int number = 0;
    for (const Shown& pick : picks) {
      // Counted before anything can fail, so a clip keeps its place in the names: if the second
      // fails, the third is still called 3.
      ++number;
      if (stop.stop_requested()) break;
      const ClipRender::Clip clip{pick.moment, pick.words,
                                  QString::number(number) + u' ' + QString::fromStdString(pick.moment.title),
                                  pick.moment.behind};
      // The clip plays its words' range of the edited time line: a cut before it shifts nothing.
      const std::int64_t from = pick.words.editedStart, to = from + pick.words.length;
      // The excerpt is taken in raw time, while the words give edited time, so both ends go
      // through the map. If no excerpt can be made, the clip counts as failed below and the others
      // go on.
      auto cut = VezuveVor::excerpt(document, {map.raw(from), map.raw(to)});
      std::expected<std::vector<std::filesystem::path>, ClipRender::Failure> movies =
          cut ? renderer(clip, {*cut, package, activity}, look, into,
                         [self] {
                           // The renderer calls this while it works, so the step is posted to the
                           // main thread, where the render's state lives. A step arriving after
                           // the render has ended is dropped by the check of the state.
                           QMetaObject::invokeMethod(qApp, [self] {
                             if (self && self->render_.state == Render::State::working) {
                               Render render = self->render_;
                               ++render.done;
                               self->setRender(render);
                             }
                           });
                         },
                         stop)
              : std::unexpected(ClipRender::Failure{ClipRender::Failure::Kind::sound, {}});
      if (movies) {
        written.insert(written.end(), movies->begin(), movies->end());
        QStringList files;
        for (const auto& movie : *movies) files << QString::fromStdString(movie.string());
        QMetaObject::invokeMethod(qApp, [self, files] {
          if (self) Q_EMIT self->clipRendered(files);
        });
      } else if (movies.error().kind != ClipRender::Failure::Kind::cancelled) {
        failed << QString::fromStdString(pick.moment.title);
      }
    }
    // Asked after the loop, so a stop that comes during the last clip still makes the whole render
    // cancelled.
    const bool cancelled = stop.stop_requested();
    // Posted after the clipRendered calls from the same thread to the same object, so listeners
    // hear of each clip before the render is reported as done.
    QMetaObject::invokeMethod(qApp, [self, written = std::move(written), failed, cancelled]() mutable {
      if (self) self->rendered(std::move(written), std::move(failed), cancelled);
    });
  });
}

// Ends the render on the main thread. A cancelled one goes back to the empty state; any other
// becomes saved, even when every clip failed, so that the failures can be shown.
void ClipsData::rendered(std::vector<std::filesystem::path> files, QStringList failed, bool cancelled) {
  if (desk_) desk_->removeEnding(this);
  if (cancelled) {
    setRender({});
    return;
  }
  Saved saved;
  saved.failed = std::move(failed);
  for (const auto& file : files) {
    // With an error code a file that cannot be measured does not throw; it adds no bytes but stays
    // in the list.
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (!error) saved.bytes += static_cast<std::int64_t>(size);
  }
  saved.files = std::move(files);
  saved.folder = folder();
  // Counts clips, not files: five picked with two failed gives 3, however many sizes each has.
  saved.clips = std::max(0, renderPicks_ - int(saved.failed.size()));
  // Must come before the move below, which empties saved. A render that wrote nothing is not
  // remembered.
  if (!saved.files.empty()) remember(saved);
  setRender({Render::State::saved, render_.done, render_.of, std::move(saved)});
}

// Asks the worker to stop and waits without blocking the main thread. The future is copied because
// the model may be gone when the wait ends, which is also why self is tested before any member is
// used.
QCoro::Task<> ClipsData::cancelRender() {
  QPointer<ClipsData> self(this);
  renderStop_.request_stop();
  QFuture<void> task = renderTask_;
  co_await task;
  // The task's own end reaches the main thread later; the render ends here already.
  if (self && self->render_.state == Render::State::working) {
    if (self->desk_) self->desk_->removeEnding(self);
    self->setRender({});
  }
}

void ClipsData::showInFileManager() {
  if (render_.state != Render::State::saved || render_.saved.files.empty()) return;
  QList<QUrl> files;
  for (const auto& file : render_.saved.files) files << QUrl::fromLocalFile(QString::fromStdString(file.string()));
  // Said only once the file manager answered; a render started meanwhile forgets the answer.
  QPointer<ClipsData> self(this);
  // The answer comes later, so it is matched to the files it was asked for and ignored if another
  // render has replaced them.
  const auto rendered = render_.saved.files;
  reveal_(files, [self, rendered](bool shown) {
    if (self && self->render_.state == Render::State::saved && self->render_.saved.files == rendered)
      self->setShown(shown ? Reveal::Shown::opened : Reveal::Shown::didNotOpen);
  });
}

void ClipsData::setShown(Reveal::Shown shown) {
  if (shownInFileManager_ == shown) return;
  shownInFileManager_ = shown;
  Q_EMIT shownInFileManagerChanged();
}

// One clip and one file have their own wording, and with no files written there is no summary at
// all.
QString ClipsData::summaryText(const Saved& saved) {
  if (saved.files.empty()) return {};
  return QString::number(saved.clips) + (saved.clips == 1 ? ClipsTexts::savedOneIn : ClipsTexts::savedIn) +
         shownFolder(saved.folder) + ClipsTexts::filesLead + QString::number(saved.files.size()) +
         (saved.files.size() == 1 ? ClipsTexts::fileTail : ClipsTexts::filesTail) +
         byteCount(saved.bytes) + ClipsTexts::burnedIn;
}

QStringList ClipsData::failureNotes(const Saved& saved) {
  QStringList notes;
  for (const QString& title : saved.failed) notes << ClipsTexts::failedNote(title);
  return notes;
}

bool ClipsData::canAsk() const {
  return producer_ && !producer_->working() && !episode_->transcripts().empty() && producer_->answering();
}

// Asks for a ranking without being told to, once per episode and run. It is left out when any
// moment already has a score, when there are no transcripts, or when the producer is busy or not
// ready.
void ClipsData::appear() {
  if (!producer_ || episode_->transcripts().empty()) return;
  const auto& moments = episode_->episode().moments;
  if (std::any_of(moments.begin(), moments.end(), [](const Moment& m) { return m.score.has_value(); })) return;
  if (!producer_->answering() || producer_->working()) return;
  const std::string id = episode_->episode().id.value;
  // Tested last, because the insert marks the episode as asked. Placed earlier, it would use up
  // the one request while the producer was not ready yet.
  if (!briefed().insert(id).second) return;
  producer_->brief(ClipsTexts::rankingPrompt);
  follow();
}

// The asked-for way to the same prompt: it ignores scores and earlier requests, so it can be
// repeated.
void ClipsData::findMoments() {
  if (!canAsk()) return;
  producer_->setOpen(true);
  producer_->send(ClipsTexts::findMoments, ClipsTexts::rankingPrompt);
  follow();
}

// Remembers which turn does the ranking, then polls it. If the producer did not start working
// there is nothing to follow.
void ClipsData::follow() {
  if (!producer_ || !producer_->working()) return;
  rankTurn_ = producer_->turnID();
  refreshRanking();
  rankTimer_.start(ticks_.ranking);
}

void ClipsData::refreshRanking() {
  if (!producer_ || !rankTurn_) return;
  // The turn's id is compared as well, so a later turn about something else does not pass for the
  // ranking still running.
  const bool running = producer_->working() && producer_->turnID() == *rankTurn_;
  if (!running) rankTimer_.stop();
  if (running == ranking_) return;
  ranking_ = running;
  Q_EMIT rankingChanged();
}

}  // namespace Corvane

#include "moc_ClipsData.cpp"
