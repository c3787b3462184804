/*
 * Drives publishing for one open episode: whether its files on disk are up to date, the export
 * that makes them, the release settings and a short preview. The state starts from what the
 * release folder holds; an export then takes it through making to made, failed or back to ready.
 * Making runs on a worker thread with a source gathered beforehand, and its progress and result
 * come back to the model on the main thread. Release choices go to the episode as edits instead of
 * being kept here. Folder, cover, captions and checks are worked out from the episode when asked,
 * with the images and words cached.
 */
#include "PublishData.hpp"

#include "Brand.hpp"
#include "Change.hpp"
#include "ClipBase.hpp"
#include "ClipFileName.hpp"
#include "CoverPhoto.hpp"
#include "Desk.hpp"
#include "EpisodeFolders.hpp"
#include "ExportMessage.hpp"
#include "OpenEpisode.hpp"
#include "Palette.hpp"
#include "Player.hpp"
#include "PublishTexts.hpp"
#include "Reveal.hpp"
#include "ShowCoverPainter.hpp"
#include "SocialService.hpp"

#include "VezuveVor/base/Blank.hpp"
#include "VezuveVor/mix/Plan.hpp"
#include "VezuveVor/time/TimeMap.hpp"
#include "VezuveVor/words/Cleanup.hpp"
#include "VezuveVor/words/ProducerReading.hpp"
#include "VezuveVor/words/Spoken.hpp"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTextBoundaryFinder>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

#include <set>

namespace Corvane {

namespace {

// Runs of characters that are not white space.
int wordCount(const QString& text) {
  int words = 0;
  bool inWord = false;
  for (const QChar c : text) {
    const bool space = c.isSpace();
    // A word counts at its first character, so "  one  two " gives 2 and a blank text 0.
    if (!space && !inWord) ++words;
    inWord = !space;
  }
  return words;
}

// The callbacks hold the episode weakly, so a playhead doesn't keep it open, and they look the
// player up at every call. Without an episode or a player, length and position read 0, playing
// reads false, and seek, play and pause do nothing.
PublishData::Playhead playerHead(const std::shared_ptr<OpenEpisode>& episode) {
  std::weak_ptr<OpenEpisode> held = episode;
  auto player = [held]() -> Player* {
    const auto open = held.lock();
    return open ? open->player() : nullptr;
  };
  return {[player] { return player() ? player()->length() : 0; },
          [player] { return player() ? std::int64_t(player()->position()) : 0; },
          [player] { return player() && player()->isPlaying(); },
          [player](std::int64_t at) {
            if (auto* p = player()) p->seek(at);
          },
          [player] {
            if (auto* p = player()) p->play();
          },
          [player] {
            if (auto* p = player()) p->pause();
          }};
}

}  // namespace

// The parameters are moved into the members, so later initialisers such as the playhead's must
// read episode_ and not the emptied parameter. An empty reveal is replaced by the file manager's.
PublishData::PublishData(std::shared_ptr<OpenEpisode> episode, StudioSetup* setup, std::optional<std::int64_t> number,
                         QString exports, QString movies, std::optional<State> state, Reveal reveal, QObject* parent)
    : QObject(parent),
      episode_(std::move(episode)),
      setup_(setup),
      number_(number),
      exports_(std::move(exports)),
      movies_(std::move(movies)),
      reveal_(reveal ? std::move(reveal)
                     : [](const QUrl& file, Corvane::Reveal::Done done) {
                         Corvane::Reveal::inFileManager({file}, std::move(done));
                       }),
      social_(std::make_unique<PublishSocial>(
          PublishSocial::Seams{[] { return QDateTime::currentSecsSinceEpoch(); }, {}, SocialService::shared(), {}})),
      opener_([](const QUrl& url) { QDesktopServices::openUrl(url); }),
      playhead_(playerHead(episode_)) {
  // About thirty ticks a second; the timer runs only between startPreview and stopPreview.
  previewTimer_.setInterval(33);
  connect(&previewTimer_, &QTimer::timeout, this, &PublishData::follow);
  // The screen's views follow the model, the social side and the open episode; the preview's
  // position has signals of its own.
  for (auto signal : {&PublishData::stateChanged, &PublishData::pickingChanged, &PublishData::shownInFileManagerChanged})
    connect(this, signal, this, &PublishData::shownChanged);
  connect(social_.get(), &PublishSocial::changed, this, &PublishData::shownChanged);
  for (auto signal : {&OpenEpisode::historyChanged, &OpenEpisode::transcriptsChanged,
                      &OpenEpisode::transcriptsVersionChanged})
    connect(episode_.get(), signal, this, &PublishData::shownChanged);
  // The length matters to what is shown because the preview starts a third of the way in when no
  // moment is picked.
  if (Player* player = episode_->player())
    connect(player, &Player::lengthChanged, this, &PublishData::shownChanged);
  // Comes last because found() needs the episode, setup, number and export folder in place. A
  // state passed in skips the look at the disk.
  state_ = state ? std::move(*state) : found();
}

PublishData::State PublishData::found() const {
  const QString document = QDir(episode_->packagePath()).filePath(QStringLiteral("episode.json"));
  const QString folder = this->folder();
  // Made only if the folder is at least as new as the saved document and isn't another episode's.
  // The order saves work: look(), which may read cover images, runs only once the dates have
  // passed.
  if (!isCurrent(folder, document) ||
      HostFiles::holdsAnother(folder.toStdString(), episode_->episode().id.value, HostFiles::baseName(look())))
    return {};
  return {Kind::made, folder};
}

// A run under way keeps the target folder it was started with, so making is left alone here, and
// so is a failure. The final signal goes out in those cases too, since the number is also part of
// the cover and the folder name.
void PublishData::setNumber(std::optional<std::int64_t> number) {
  if (number_ == number) return;
  number_ = number;
  // The release folder follows the number: what stands there now is what the stage shows.
  if (state_.kind == Kind::ready || state_.kind == Kind::made) {
    // The file manager's earlier answer was about the folder of the former number.
    setShownInFileManager(Corvane::Reveal::Shown::notAsked);
    setState(found());
  }
  Q_EMIT shownChanged();
}

PublishData::~PublishData() {
  // A run still going is stopped; it holds nothing of this model.
  if (stop_) stop_->request_stop();
  // The desk would otherwise keep an ending for a model that is gone. The run's coroutine finds
  // its pointer null when it resumes and returns without touching a member.
  if (desk_) desk_->removeEnding(this);
}

void PublishData::setDesk(Desk* desk) { desk_ = desk; }

void PublishData::setState(State state) {
  // Like the setters below, returns early when nothing differs, so a signal stands for a real
  // change. This matters because several of these signals also raise shownChanged.
  if (state_ == state) return;
  state_ = std::move(state);
  Q_EMIT stateChanged();
}

void PublishData::setPicking(bool picking) {
  if (picking_ == picking) return;
  picking_ = picking;
  Q_EMIT pickingChanged();
}

void PublishData::setTyped(const QString& typed) {
  if (typed_ == typed) return;
  typed_ = typed;
  Q_EMIT typedChanged();
}

void PublishData::setShownInFileManager(Corvane::Reveal::Shown shown) {
  if (shownInFileManager_ == shown) return;
  shownInFileManager_ = shown;
  Q_EMIT shownInFileManagerChanged();
}

void PublishData::setPreviewing(bool previewing) {
  if (previewing_ == previewing) return;
  previewing_ = previewing;
  Q_EMIT previewingChanged();
}

void PublishData::setPreviewAt(std::int64_t at) {
  if (previewAt_ == at) return;
  // Counted from the preview's start, not the episode's: previewStart() plus this is the place in
  // the edited episode.
  previewAt_ = at;
  Q_EMIT previewAtChanged();
}

QString PublishData::folder() const {
  const auto show = setup_ ? setup_->show() : std::nullopt;
  // Show, number and title all shape the path, so a change to any of them can point to a different
  // folder. An export therefore asks once, at its start.
  return QDir(QDir(exports_).filePath(EpisodeFolders::show(show))).filePath(EpisodeFolders::episode(number_, title()));
}

QString PublishData::title() const {
  const std::string& title = episode_->episode().title;
  return VezuveVor::isBlank(title) ? PublishTexts::untitled : QString::fromStdString(title);
}

std::optional<QImage> PublishData::image(const std::optional<std::string>& path,
                                         std::optional<std::pair<std::string, std::optional<QImage>>>& cache) const {
  if (!path) return std::nullopt;
  // One path is remembered along with its result, even when that is no image, so a file that
  // couldn't be located is not looked for again until the path changes. Photo and artwork have a
  // cache each, or they would push each other out.
  if (cache && cache->first == *path) return cache->second;
  std::optional<QImage> read;
  if (auto file = episode_->package().locate(*path))
    read = CoverPhoto::read(QString::fromStdString(file->path().string()), 2400);
  cache.emplace(*path, read);
  return read;
}

ClipRender::Look PublishData::look() const {
  const VezuveVor::Episode& document = episode_->episode();
  const auto show = setup_ ? setup_->show() : std::nullopt;
  const Brand brand = show ? show->brand : Brand::standard();
  const auto& chosen = document.packaging.cover;
  // The episode's own cover wins; without one the brand's kit is used. A palette or font name that
  // isn't recognised falls back to midnight or inter, so there is always something to draw with.
  const VezuveVor::CoverLook cover = chosen ? *chosen : ShowCoverPainter::kit(brand);
  ClipRender::Look look;
  look.title = title();
  look.show = show ? show->name : QString();
  look.number = number_ ? PublishTexts::numberLead + QString::number(*number_) : QString();
  look.palette = Palettes::fromRaw(cover.palette).value_or(Palette::midnight);
  look.font = brandFont(QString::fromStdString(cover.font)).value_or(Brand::Font::inter);
  look.photo = image(document.packaging.photo, photoRead_);
  if (chosen) look.artwork = image(chosen->artwork, artworkRead_);
  look.captionScale = 1.0;
  return look;
}

const std::optional<VezuveVor::MomentWords>& PublishData::words() const {
  const VezuveVor::Episode& document = episode_->episode();
  // Every added, replaced or respelled transcript moves the version, so captions never go stale.
  Key key{episode_->transcriptsVersion() * 1000000 + std::int64_t(episode_->transcripts().size()), document.takes,
          document.cuts};
  // The result is kept even when there are no words, so silence isn't worked out again at each
  // call. The returned reference lasts only until a later call finds a new key and replaces the
  // value.
  if (!read_ || read_->first != key) {
    VezuveVor::Transcripts transcripts;
    for (const auto& [source, transcript] : episode_->transcripts()) transcripts.emplace(source, transcript);
    VezuveVor::Spoken spoken(document, transcripts);
    // Has to be built before the next line moves spoken away.
    VezuveVor::Cleanup cleanup(spoken, document);
    const VezuveVor::ProducerReading reading(std::move(spoken), std::move(cleanup), document.cuts);
    read_.emplace(std::move(key), VezuveVor::MomentWords::heardIn(reading));
  }
  return read_->second;
}

std::vector<PublishData::Check> PublishData::checks() const {
  const VezuveVor::Episode& document = episode_->episode();
  std::vector<Check> rows;
  const VezuveVor::StudioSound& standard = VezuveVor::StudioSound::standard();
  const VezuveVor::StudioSound& sound = document.sound ? *document.sound : standard;
  // The target is kept in hundredths: -1650 is divided to -16.5 for the text. Only levelling that
  // is on and at the standard target passes; an episode without sound settings counts as standard.
  if (!sound.loudness)
    rows.push_back({PublishTexts::loudnessAsMixed, PublishTexts::loudnessAsk, false, false});
  else if (sound.target == standard.target)
    rows.push_back({PublishTexts::loudnessStandard, PublishTexts::loudnessStandardDetail, true, false});
  else
    rows.push_back({PublishTexts::loudnessLead + ExportData::signedText(sound.target / 100.0, QLocale()) +
                        PublishTexts::loudnessTail,
                    PublishTexts::loudnessAsk, false, false});

  // Readable at the size podcast apps list it: a short title, on a ground its ink stands out from
  // (what lies under the words: the palette, the artwork, the photo).
  const bool short_ = wordCount(title()) < 7;
  // A title of seven words or more fails whatever its ground, so the cover isn't drawn for it and
  // clear is merely set true. With six words or fewer the cover is drawn and measured, and exactly
  // 0.05 still passes.
  const bool clear = !short_ || ShowCoverPainter::hardToRead(ClipBase::picture(look(), false), 55) <= 0.05;
  rows.push_back({PublishTexts::coverCheck,
                  !short_ ? PublishTexts::coverLong : clear ? PublishTexts::coverReadable : PublishTexts::coverHardToRead,
                  short_ && clear, false});

  if (episode_->transcripts().empty()) {
    rows.push_back({PublishTexts::chaptersCheck, PublishTexts::noTranscript, false, false});
  } else {
    // With a transcript, one chapter is enough to pass. With none, the text depends on whether a
    // writer is set and answers true, then on whether the plan has parts to record.
    const std::size_t chapters = document.chapters().size();
    // Chapters come from the takes of the plan's parts, or the Producer writes them on Package.
    const QString none = writer_ && writer_()          ? PublishTexts::noChapters
                         : !document.rundown.parts.empty() ? PublishTexts::noChaptersRecord
                                                           : PublishTexts::nothingMakesChapters;
    const QString detail = chapters == 0   ? none
                           : chapters == 1 ? PublishTexts::oneChapter
                                           : QString::number(chapters) + PublishTexts::chaptersTail;
    rows.push_back({PublishTexts::chaptersCheck, detail, chapters > 0, false});
  }
  rows.push_back({PublishTexts::thumbnailCheck, PublishTexts::thumbnailDetail, true, false});
  if (usesGeneratedArt()) rows.push_back({PublishTexts::generatedCheck, PublishTexts::generatedDetail, true, false});
  // A statement rather than a test: either marking passes, and only this row sets the last flag.
  rows.push_back({PublishTexts::explicitCheck,
                  document.release.explicit_ ? PublishTexts::markedExplicit : PublishTexts::markedClean, true, true});
  return rows;
}

bool PublishData::usesGeneratedArt() const {
  const VezuveVor::Episode& document = episode_->episode();
  if (document.packaging.cover && document.packaging.cover->artwork) return true;
  // An empty scene art entry doesn't count as art.
  return document.scene && document.scene->sceneArt && !document.scene->sceneArt->empty();
}

int PublishData::clipsReady() const {
  const auto show = setup_ ? setup_->show() : std::nullopt;
  const std::filesystem::path folder =
      ClipRender::episodeFolder(movies_.toStdString(), show ? show->name : QString(), number_, title());
  // Counts clip numbers, not files: "1 Intro.mp4", "01 Intro.mp4" and "2 End.mp4" make 2. The
  // number must stand before a space, so "3.mp4" is passed over. A folder that doesn't exist lists
  // nothing and gives 0.
  std::set<long long> numbers;
  for (const QString& name : QDir(QString::fromStdString(folder.string())).entryList(QDir::Files)) {
    if (!name.endsWith(QStringLiteral(".mp4"))) continue;
    const QStringList words = name.split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty()) continue;
    bool ok = false;
    const long long number = words.front().toLongLong(&ok, 10);
    if (ok) numbers.insert(number);
  }
  return int(numbers.size());
}

std::int64_t PublishData::previewStart() const {
  const VezuveVor::Episode& document = episode_->episode();
  // The first picked moment in the document's order is used. Its start is in recorded time, so it
  // is mapped through the cuts to the edited time the player runs on.
  for (const auto& moment : document.moments)
    if (moment.picked) return VezuveVor::TimeMap(document.cuts).edited(moment.start);
  return playhead_.length() / 3;
}

std::optional<QString> PublishData::previewLine() const {
  const auto& words = this->words();
  if (!words) return std::nullopt;
  const std::int64_t at = previewStart() + (previewing_ ? previewAt_ : 0);
  // Caption times count from the words' own start: at 9000 with editedStart 2000, the caption at
  // 7000 is asked for. Outside a preview, the line at the preview's starting point is shown.
  const auto shown = words->shown(at - words->editedStart);
  if (!shown || shown->page >= words->pages.size()) return std::nullopt;
  const auto& range = words->pages[shown->page].words;
  QStringList line;
  for (std::size_t i = range.lower; i < range.upper && i < words->words.size(); ++i)
    line << QString::fromStdString(words->words[i].text);
  return line.join(u' ');
}

std::optional<PublishData::Chapter> PublishData::previewChapter() const {
  const std::int64_t at = previewStart() + (previewing_ ? previewAt_ : 0);
  const auto chapters = episode_->episode().chapters();
  std::optional<Chapter> shown;
  // The last chapter begun wins, numbered from 1: with starts at 0, 500 and 900, a position of 600
  // gives chapter 2. Before the first start there is none.
  for (std::size_t i = 0; i < chapters.size(); ++i)
    if (chapters[i].at <= at) shown = Chapter{int(i + 1), QString::fromStdString(chapters[i].title)};
  return shown;
}

HostFiles::Source PublishData::source() const {
  const auto show = setup_ ? setup_->show() : std::nullopt;
  HostFiles::Source source{{episode_->episode(), episode_->package(), show ? show->name : QString()},
                           look(),
                           number_,
                           words(),
                           0};
  // The length of the compiled mix can be asked for only once the source holds its episode, hence
  // the 0 put there first.
  source.length = source.audio.episode.compile(episode_->activity()).length;
  return source;
}

void PublishData::exportFiles() {
  // One run at a time: the stop source, the running flag and the progress all belong to a single
  // run.
  if (state_.kind == Kind::making) return;
  stopPreview();
  setPicking(false);
  setShownInFileManager(Corvane::Reveal::Shown::notAsked);
  setState({Kind::making, {}, 0, {}});
  // Gathered here, before the worker starts, so the worker doesn't have to reach into the model.
  HostFiles::Source source = this->source();
  // A stop source can't be reset once stopped, so after a cancelled run the next one needs its
  // own.
  stop_ = std::make_shared<std::stop_source>();
  running_ = true;
  // While files are being made, the desk has an ending that stops the run and waits for it;
  // running() removes it when the run is over.
  if (desk_)
    desk_->addEnding(this, [self = QPointer<PublishData>(this)]() -> QCoro::Task<> {
      if (self) co_await self->cancelExport();
    });
  // The target is fixed now, and the raised run count makes late progress from earlier runs
  // recognisable.
  QCoro::connect(running(std::move(source), folder(), ++runs_), this, [] {});
}

QCoro::Task<> PublishData::running(HostFiles::Source source, QString target, std::uint64_t run) {
  QPointer<PublishData> self(this);
  // Copied before the first suspension, since the model, and its members with it, may be gone when
  // the coroutine resumes.
  const auto stop = stop_;
  const HostFiles::Steps steps = steps_;
  const std::filesystem::path exports = exports_.toStdString();
  // Reports reach the model on the main thread, and only this run's.
  const HostFiles::Progress progress = [self, run](double fraction) {
    // Sent by way of the application object because the worker may not touch the model; whether
    // the model still exists is checked on the main thread.
    QMetaObject::invokeMethod(
        qApp,
        [self, run, fraction] {
          if (self && self->runs_ == run) self->progressed(fraction);
        },
        Qt::QueuedConnection);
  };
  auto work = [source = std::move(source), target = target.toStdString(), exports, progress, steps, stop] {
    return HostFiles::make(source, target, exports, progress, stop->get_token(), steps);
  };
  auto future = QtConcurrent::run(std::move(work));
  auto result = co_await future;
  // The worker finishes even if the model was destroyed meanwhile; nothing of the model may be
  // used past this point without the check.
  if (!self) co_return;
  running_ = false;
  if (desk_) desk_->removeEnding(this);
  // Success is looked at first, so a run that finished before it noticed the stop still counts as
  // made. Any failure after a stop request counts as cancelled and shows no message.
  if (result) {
    setState({Kind::made, target, 1, {}});
    showInFileManager();
  } else if (result.error().kind == HostFiles::Failure::Kind::cancelled || stop->stop_requested()) {
    setState({Kind::ready, {}, 0, {}});
  } else if (result.error().kind == HostFiles::Failure::Kind::taken) {
    setState({Kind::failed, {}, 0, PublishTexts::taken.arg(result.error().detail)});
  } else if (result.error().kind == HostFiles::Failure::Kind::audio && result.error().audio) {
    setState({Kind::failed, {}, 0, exportMessage(*result.error().audio)});
  } else {
    setState({Kind::failed, {}, 0, PublishTexts::notMade});
  }
  // Comes after the final state is set, so whoever waits in cancelExport() sees how the run ended.
  Q_EMIT exportEnded();
}

QCoro::Task<> PublishData::cancelExport() {
  // Without a run no exportEnded would come, and the wait below would not end. The stop is only a
  // request: the wait lasts until the worker has returned.
  if (!running_) co_return;
  if (stop_) stop_->request_stop();
  co_await qCoro(this, &PublishData::exportEnded);
}

void PublishData::progressed(double fraction) {
  if (state_.kind != Kind::making) return;
  // Steps under a hundredth are dropped to spare the views: after 0.42, a report of 0.425 is
  // ignored and 0.435 is shown. The end is let through however small the step.
  if (fraction >= 1 || fraction - state_.done >= 0.01) setState({Kind::making, {}, fraction, {}});
}

void PublishData::showInFileManager() {
  if (state_.kind != Kind::made) return;
  // Said only once the file manager answered, for the folder still shown.
  QPointer<PublishData> self(this);
  reveal_(QUrl::fromLocalFile(state_.folder), [self, folder = state_.folder](bool shown) {
    if (self && self->state_.kind == Kind::made && self->state_.folder == folder)
      self->setShownInFileManager(shown ? Corvane::Reveal::Shown::opened : Corvane::Reveal::Shown::didNotOpen);
  });
}

void PublishData::openHostSite() {
  const QUrl site(PublishTexts::hostSite);
  // Anything but a valid https address is dropped without a word.
  if (site.isValid() && site.scheme() == u"https") opener_(site);
}

void PublishData::apply(const VezuveVor::Release& release) {
  // Choosing what is already set makes no edit.
  if (release == episode_->episode().release) return;
  // An edit the episode refuses changes nothing, silently.
  (void)episode_->apply(VezuveVor::Edit::setRelease(release), Change::release);
}

void PublishData::choose(std::optional<ReleaseTime::Moment> at) {
  setPicking(false);
  VezuveVor::Release release = episode_->episode().release;
  release.at = at ? ReleaseTime::seconds(*at) : std::nullopt;
  // A moment that has no time in seconds leaves the release as it was, though picking is already
  // closed. Passing no moment is different: it clears the release time.
  if (at && !release.at) return;
  apply(release);
}

bool PublishData::chooseTyped(ReleaseTime::Moment now, const ReleaseTime::Zone& zone) {
  const auto at = ReleaseTime::read(typed_, now, zone);
  // Text that can't be read stays in the field with picking as it was, so it can be corrected.
  if (!at) return false;
  setTyped({});
  choose(at);
  return true;
}

void PublishData::chooseLook(VezuveVor::Release::Look look) {
  // The edit replaces the whole release, so the current one is taken and a single field changed;
  // the others would be lost otherwise.
  VezuveVor::Release release = episode_->episode().release;
  release.look = look;
  apply(release);
}

void PublishData::toggleExplicit() {
  VezuveVor::Release release = episode_->episode().release;
  release.explicit_ = !release.explicit_;
  apply(release);
}

void PublishData::startPreview() {
  const std::int64_t start = previewStart();
  // Cut off at the episode's end: from 9000 in a length of 10000, at most 1000 is played. With no
  // player both ends are 0 and nothing starts.
  const std::int64_t end = std::min(playhead_.length(), start + previewLength);
  if (start >= end) return;
  playhead_.seek(start);
  playhead_.play();
  // Both ends are kept for follow(), so an edit that moves previewStart() doesn't shift a preview
  // already playing.
  previewFrom_ = start;
  previewEnd_ = end;
  setPreviewing(true);
  setPreviewAt(0);
  previewTimer_.start();
}

void PublishData::follow() {
  if (!previewing_) {
    previewTimer_.stop();
    return;
  }
  const std::int64_t position = playhead_.position();
  // A pause or stop from elsewhere ends the preview just as reaching its end does.
  if (position < previewEnd_ && playhead_.isPlaying())
    setPreviewAt(position - previewFrom_);
  else
    stopPreview();
}

void PublishData::stopPreview() {
  // Matters to exportFiles(), which calls this each time: ordinary playback outside a preview must
  // not be paused.
  if (!previewing_) return;
  previewTimer_.stop();
  playhead_.pause();
  setPreviewing(false);
}

// True when every entry directly in the folder is as new as the document or newer; equal times
// pass. With the document saved at 12:00, entries of 12:01 and 11:59 give false, because one was
// made before the last save. A missing document and an empty or missing folder give false too.
bool PublishData::isCurrent(const QString& folder, const QString& document) {
  const QDateTime written = QFileInfo(document).lastModified();
  if (!written.isValid()) return false;
  const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
  if (files.isEmpty()) return false;
  for (const QFileInfo& file : files) {
    const QDateTime modified = file.lastModified();
    if (!modified.isValid() || modified < written) return false;
  }
  return true;
}

void PublishData::setSocialSeams(PublishSocial::Seams seams) { social_->setSeams(std::move(seams)); }

QCoro::Task<> PublishData::publishAndSchedule() {
  co_await social_->publishAndSchedule(socialRelease(), [this] {
    // Starts an export only from ready: files already made are kept, a run under way isn't
    // doubled, and a failure isn't retried from here.
    if (state_.kind == Kind::ready) exportFiles();
  });
}

PublishSocial::Release PublishData::socialRelease() const {
  const auto& episode = episode_->episode();
  // Title and palette come from the look, so the social side gets the same fallbacks as the cover.
  const auto shown = look();
  return {QString::fromStdString(episode.id.value), QString::fromStdString(episode.packaging.notes), episode.release.at,
          shown.title, shown.palette};
}

}  // namespace Corvane

#include "moc_PublishData.cpp"
