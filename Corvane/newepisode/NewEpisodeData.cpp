/*
 * Runs the three ways to a new episode as coroutines and reports them all through one state. An
 * import goes from bring() to run(), which reads, copies, lines up and writes in the background
 * and then gives the package to the library; research() wraps researching(), which makes or reuses
 * an episode and lets the Producer fill it. While starting_ is set or the state is importing, a
 * further start gives nullopt. The model can be deleted during a co_await, so the coroutines test
 * a QPointer to it before they use its members again. Apart from these, followShow() and
 * keepPending() load and store the research request as the current show changes.
 */
#include "NewEpisodeData.hpp"

#include "Hearings.hpp"
#include "Utf8Text.hpp"

#include "AudioMessage.hpp"
#include "Background.hpp"
#include "Library.hpp"
#include "LibraryTexts.hpp"
#include "NewEpisodeTexts.hpp"
#include "OpenEpisode.hpp"
#include "PendingResearch.hpp"
#include "PlanTexts.hpp"
#include "ProducerData.hpp"
#include "ResearchNotes.hpp"
#include "ResearchRequest.hpp"
#include "StudioSetup.hpp"

#include "VezuveVor/base/Blank.hpp"

#include <QCoroTimer>
#include <QFileInfo>
#include <QQmlEngine>
#include <algorithm>
#include <filesystem>

namespace Corvane {

namespace fs = std::filesystem;
using Failure = BringFiles::Failure;

namespace {

using Utf8::text;

// Only a cancel gives an empty text. Cases that break out of either switch, such as a document
// error of kind outside, end at the general text in the last line.
QString failureText(const Failure& failure) {
  switch (failure.kind) {
    case Failure::Kind::cancelled:
      return {};
    case Failure::Kind::tooLong:
      return text(NewEpisodeTexts::tooLong);
    case Failure::Kind::audio:
      return audioMessage(failure.audio);
    case Failure::Kind::document:
      switch (failure.document) {
        case VezuveVor::DocumentError::Kind::newerFormat:
          return text(NewEpisodeTexts::newerFormat);
        case VezuveVor::DocumentError::Kind::damaged:
          return text(NewEpisodeTexts::damaged);
        case VezuveVor::DocumentError::Kind::io:
          return text(NewEpisodeTexts::notSaved);
        case VezuveVor::DocumentError::Kind::outside:
          break;
      }
      break;
    case Failure::Kind::other:
      break;
  }
  return text(NewEpisodeTexts::broughtInFailed);
}

// Waits in short steps, so that a stop is seen at once.
QCoro::Task<> monotonicPause(std::chrono::milliseconds wait, std::stop_token stop) {
  // The steady clock doesn't follow changes of the system time, so the wait keeps its length when
  // the clock is set.
  const auto until = std::chrono::steady_clock::now() + wait;
  while (!stop.stop_requested() && std::chrono::steady_clock::now() < until)
    co_await QCoro::sleepFor(std::chrono::milliseconds(20));
}

}  // namespace

NewEpisodeData::NewEpisodeData(Library* library, ProducerData* producer, QObject* parent)
    : ResearchFormData(parent), library_(library), producer_(producer), pause_(&monotonicPause) {
  // progressData_ is a member without a QObject parent. The QML engine must not take ownership of
  // it, since it would then delete memory that belongs to this object.
  QQmlEngine::setObjectOwnership(&progressData_, QQmlEngine::CppOwnership);
  connect(this, &ResearchFormData::askChanged, this, &NewEpisodeData::changed);
  if (producer) connect(producer, &ProducerData::workingChanged, this, &NewEpisodeData::producerChanged);
  // Without a setup pending_ stays null: keepPending() then returns at once, and addFiles() leaves
  // the files to the base class.
  if (library && library->setup()) {
    connect(library->setup(), &ShowStore::showsChanged, this, &NewEpisodeData::ideasChanged);
    connect(library->setup(), &ShowStore::showsChanged, this, &NewEpisodeData::followShow);
    connect(this, &ResearchFormData::askChanged, this, &NewEpisodeData::keepPending);
    followShow();
  }
}

NewEpisodeData::~NewEpisodeData() = default;

// Swaps the request in the form when the show changes. pendingShow_ is an optional, so the first
// call goes through even when no show is chosen: an unset value differs from an empty id. During
// research the request stays put, and as pendingShow_ isn't touched either, the next showsChanged
// afterwards still sees the difference.
void NewEpisodeData::followShow() {
  StudioSetup* setup = library_ ? library_->setup() : nullptr;
  const auto show = setup ? setup->show() : std::nullopt;
  const QString id = show ? show->id : QString();
  if (researching_ || pendingShow_ == id) return;
  pendingShow_ = id;
  pending_ = id.isEmpty() ? nullptr : std::make_unique<PendingResearch>(setup->researchFolder(id).toStdString());
  // The map names copies kept for the former show, which mean nothing for the new one.
  keptFrom_.clear();
  // A research starts in the format of the show: with its co-host, or its guests; or as the
  // show's request kept from before, with its notes.
  fresh_ = ResearchAsk{};
  // fresh_ has to hold the show's format before it is used, because keepPending() compares the
  // whole request with it to tell whether there is anything to keep.
  fresh_.format = setup->researchFormat();
  auto kept = pending_ ? pending_->read() : std::nullopt;
  // keepPending() listens to askChanged. The flag stops it from storing or clearing the request
  // that is just being loaded.
  following_ = true;
  setAsk(kept ? std::move(*kept) : fresh_);
  following_ = false;
}

// Once researched_ is set, the request belongs to that episode, even if the research failed, and
// is no longer stored for the show.
void NewEpisodeData::keepPending() {
  if (!pending_ || following_ || researched_ || researching_) return;
  // A request equal to the starting one is removed rather than stored: typing a topic and deleting
  // it again leaves nothing kept.
  if (ask() == fresh_) {
    pending_->clear();
    return;
  }
  if (!pending_->write(ask())) fail(NewEpisodeTexts::requestNotKept);
}

void NewEpisodeData::addFiles(const QList<QUrl>& files) {
  if (!pending_) {
    ResearchFormData::addFiles(files);
    return;
  }
  // Works on a copy and sets it once at the end, so that a choice of several files stores the
  // request once and not per file.
  ResearchAsk next = ask();
  QStringList failed;
  for (const QUrl& file : files) {
    // A file is skipped only while its copy is still on the request. Chosen twice in one go, it is
    // copied once; taken off the request and chosen again, it is copied anew.
    const auto kept = keptFrom_.constFind(file);
    if (kept != keptFrom_.cend() &&
        std::ranges::any_of(next.kept, [&](const auto& note) { return note.file == *kept; }))
      continue;
    // A file that could not be copied before is tried again.
    next.remove(file);
    if (const auto note = pending_->keep(file)) {
      next.kept.push_back(*note);
      keptFrom_.insert(file, note->file);
    } else {
      // The file stays on the request under its own address, so researching() can still copy it
      // into the episode.
      next.files.append(file);
      failed.append(QFileInfo(file.toLocalFile()).fileName());
    }
  }
  // This must come before the failure texts below: through askChanged it can run keepPending(),
  // whose own failure would otherwise replace the text about the notes.
  setAsk(std::move(next));
  if (failed.size() == 1)
    setState({Kind::failed, {}, text(NewEpisodeTexts::noteNotKept).arg(failed.front())});
  else if (!failed.isEmpty())
    setState({Kind::failed, {}, text(NewEpisodeTexts::notesNotKept).arg(failed.size())});
}

void NewEpisodeData::removeFile(int index) {
  // The index counts the kept notes first. With two of them, 1 is a kept copy to forget, while 2
  // goes straight to the base class. The copy is forgotten before the base call because its entry
  // is read from the request.
  if (pending_ && index >= 0 && std::size_t(index) < ask().kept.size())
    pending_->forget(ask().kept[std::size_t(index)]);
  ResearchFormData::removeFile(index);
}

// An equal state emits nothing. The progress card is given its data before changed() goes out, so
// a listener finds both in step.
void NewEpisodeData::setState(State state) {
  if (state_ == state) return;
  state_ = std::move(state);
  progressData_.setBringing(state_.bringing);
  Q_EMIT changed();
}

void NewEpisodeData::setMode(Mode mode) {
  if (mode_ == mode) return;
  mode_ = mode;
  Q_EMIT changed();
}

// failure() gives the text in any mode; this one is empty unless the research door is open.
QString NewEpisodeData::problem() const {
  return state_.kind == Kind::failed && mode_ == Mode::research ? state_.failure : QString();
}

void NewEpisodeData::choose(int mode) {
  // The bounds match the enumerators of Mode, 0 to 2, and guard the cast below. A new mode needs a
  // new upper bound.
  if (mode < 0 || mode > 2) return;
  setMode(Mode(mode));
  // Choosing a door drops an old failure text, but a running import keeps its state and goes on.
  if (state_.kind != Kind::importing) setState({});
}

void NewEpisodeData::hovering(bool over) {
  // During an import a drag isn't marked as a drop, as dropped() would refuse it.
  const bool dropping = over && state_.kind != Kind::importing;
  if (dropping_ != dropping) {
    dropping_ = dropping;
    Q_EMIT changed();
  }
  // The bring door opens as soon as files hover, and stays open if the drag leaves again.
  if (dropping_) setMode(Mode::bring);
}

QList<QUrl> NewEpisodeData::dropped(const QList<QUrl>& urls) {
  // The mark is taken back before the refusal below, or it would stay on the page after a refused
  // drop.
  if (dropping_) {
    dropping_ = false;
    Q_EMIT changed();
  }
  if (state_.kind == Kind::importing || starting_) return {};
  QList<QUrl> files;
  for (const QUrl& url : urls)
    if (url.isLocalFile()) files.append(url);
  if (!files.isEmpty()) setMode(Mode::bring);
  return files;
}

QCoro::Task<std::optional<QUrl>> NewEpisodeData::recordNow() {
  if (starting_ || state_.kind == Kind::importing || !library_) co_return std::nullopt;
  QPointer<NewEpisodeData> self(this);
  // Holds off other starts while the library makes the package. It is reset right after the wait,
  // before the result is looked at, so a failure can't leave it set.
  starting_ = true;
  QPointer<Library> library(library_);
  const auto made = co_await library->create(QString());
  if (!self) co_return std::nullopt;
  starting_ = false;
  if (!made) {
    setState({Kind::failed, {}, message(made.error())});
    co_return std::nullopt;
  }
  co_return QUrl::fromLocalFile(QString::fromStdString(made->url.string()));
}

QCoro::Task<std::optional<QUrl>> NewEpisodeData::bring(QList<QUrl> urls) {
  if (urls.isEmpty() || state_.kind == Kind::importing || starting_) co_return std::nullopt;
  Bringing bringing;
  for (const QUrl& url : urls) bringing.names.append(QFileInfo(url.toLocalFile()).fileName());
  // The importing state is set before the first co_await, so a second bring() is refused from here
  // on.
  setState({Kind::importing, bringing, {}});
  // Each import gets its own source, because a requested stop can't be taken back and would end
  // the next import as well.
  auto stop = std::make_shared<std::stop_source>();
  work_ = stop;
  co_return co_await run(std::move(urls), stop);
}

// Only asks for the stop. run() notices it at its next check, discards the draft and sets the
// state back.
void NewEpisodeData::cancel() {
  if (work_) work_->request_stop();
}

Library* NewEpisodeData::library() const { return library_; }

ProducerData* NewEpisodeData::producer() const { return producer_; }

// True without a producer too, which is why research() tests for the producer separately.
bool NewEpisodeData::searches() const { return !producer_ || producer_->brain() != Brain::builtIn; }

bool NewEpisodeData::hosted() const { return producer_ && producer_->brain() == Brain::hosted; }

bool NewEpisodeData::isFree() const { return !producer_ || !producer_->working(); }

QStringList NewEpisodeData::ideas() const {
  if (!library_ || !library_->setup()) return {};
  const auto show = library_->setup()->show();
  return show ? show->ideas : QStringList();
}

void NewEpisodeData::setResearching(bool researching) {
  if (researching_ == researching) return;
  researching_ = researching;
  Q_EMIT changed();
}

void NewEpisodeData::fail(const char* why) { setState({Kind::failed, {}, text(why)}); }

QCoro::Task<std::optional<QUrl>> NewEpisodeData::research() {
  if (!producer_ || VezuveVor::isBlank(ask().topic.toStdString()) || !searches() || producer_->working() ||
      researching_ || starting_ || state_.kind == Kind::importing)
    co_return std::nullopt;
  QPointer<NewEpisodeData> self(this);
  // Set around the whole of researching(), so that its many exits needn't reset it. Meanwhile
  // followShow() and keepPending() leave the request alone.
  setResearching(true);
  setState({});
  const auto url = co_await researching();
  if (self) self->setResearching(false);
  co_return url;
}

QCoro::Task<std::optional<QUrl>> NewEpisodeData::researching() {
  QPointer<NewEpisodeData> self(this);
  QPointer<Library> library(library_);
  const QString title = ask().topic.trimmed();
  // researched_ is still set when an earlier attempt failed after its episode was opened. The next
  // attempt goes on in that episode and renames it if the topic has changed, instead of making a
  // second one.
  if (!researched_) {
    if (!library) {
      setState({Kind::failed, {}, message(LibraryError::folderUnavailable)});
      co_return std::nullopt;
    }
    const auto made = co_await library->create(title);
    if (!self) co_return std::nullopt;
    if (!made) {
      setState({Kind::failed, {}, message(made.error())});
      co_return std::nullopt;
    }
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(made->url.string()));
    // The library's row follows the Producer's edits; the library is held weakly.
    const OpenEpisode::OnChange onChange = [library, url](const VezuveVor::Episode& episode) {
      if (library) library->update(episode, url);
    };
    const auto opened = co_await OpenEpisode::open(url, onChange);
    if (!self) co_return std::nullopt;
    if (!opened) {
      setState({Kind::failed, {}, LibraryTexts::notWritten});
      co_return std::nullopt;
    }
    if (library) library->dress(*opened.episode);
    researched_ = opened.episode;
  } else if (QString::fromStdString(researched_->episode().title) != title) {
    (void)researched_->apply(VezuveVor::Edit::rename(title.toStdString()), Change::rename);
  }
  // The notes kept for the show and the files chosen since go into the episode; the request is
  // the episode's from now on.
  const auto copied = pending_ ? pending_->copy(ask(), researched_->package())
                               : ResearchNotes::add(ask().files, researched_->package());
  // On failure the request keeps its notes and researched_ its episode, so starting again repeats
  // the copy.
  if (!copied) {
    fail(PlanTexts::notesNotCopied);
    co_return std::nullopt;
  }
  // Notes add up over the attempts, since the request is emptied of them below. If two were copied
  // before the Producer stopped and one is added for the next try, the record lists all three.
  notes_.insert(notes_.end(), copied->begin(), copied->end());
  if (pending_) pending_->clear();
  setAsk(ask().with([](ResearchAsk& a) {
    a.kept.clear();
    a.files.clear();
  }));
  const VezuveVor::Research record = ask().research(notes_);
  (void)researched_->apply(VezuveVor::Edit::setResearch(record), Change::research);
  const QString prompt = ResearchRequest::research(record);
  const QString asked = text(PlanTexts::asked).arg(QString::fromStdString(record.topic));
  // This reference keeps the episode alive while the Producer works on it, even if the model goes
  // away.
  const std::shared_ptr<OpenEpisode> episode = researched_;
  QPointer<ProducerData> producer(producer_);
  // The result of the turn is dropped; what counts is whether the episode holds research
  // afterwards.
  if (producer) (void)co_await producer->run(ProducerJob::research, prompt, asked, episode);
  if (!self) co_return std::nullopt;
  const auto& found = episode->episode().research;
  if (!found || found->isBlank()) {
    fail(NewEpisodeTexts::agentStopped);
    co_return std::nullopt;
  }
  if (const auto idea = takeIdea(); idea && library && library->setup()) library->setup()->use(*idea);
  // Only success lets go of the episode and its notes, so the next research starts a new one.
  researched_.reset();
  notes_.clear();
  co_return episode->url();
}

void NewEpisodeData::setProgress(double progress, Bringing::Step step) {
  // Reports are queued and can arrive late. One from copying that comes in after lining up began
  // is dropped, or it could pull the bar back.
  if (state_.kind != Kind::importing || state_.bringing.step != step) return;
  State state = state_;
  state.bringing.progress = progress;
  setState(std::move(state));
}

QCoro::Task<std::optional<QUrl>> NewEpisodeData::run(QList<QUrl> urls, std::shared_ptr<std::stop_source> stop) {
  QPointer<NewEpisodeData> self(this);
  QPointer<Library> library(library_);
  std::vector<fs::path> files;
  for (const QUrl& url : urls) files.push_back(url.toLocalFile().toStdString());
  // Holds a value once the library has made a package, which tells the end of the function that
  // there is something to discard.
  std::optional<VezuveVor::EpisodePackage> draft;
  // Progress from the import threads reaches the model on the main thread, for its own step only.
  const auto reporter = [self](Bringing::Step step) {
    return [self, step](double progress) {
      QMetaObject::invokeMethod(
          qApp,
          [self, step, progress] {
            if (self) self->setProgress(progress, step);
          },
          Qt::QueuedConnection);
    };
  };
  std::optional<Failure> failed;
  std::optional<QUrl> added;
  // The body runs once. A break leads to the shared ending, which discards the draft and shows the
  // failure.
  do {
    // The background functions capture copies, not the model, as it may be deleted while they run.
    const auto read = [files] {
      std::vector<std::optional<StudioAudio::RecordingInfo>> infos;
      for (const auto& file : files) infos.push_back(StudioAudio::RecordingInfo::read(file));
      return infos;
    };
    const auto infos = co_await background(read);
    if (!self) co_return std::nullopt;
    // Another failure, such as a request that couldn't be stored, may have replaced the importing
    // state meanwhile; it isn't overwritten.
    if (state_.kind == Kind::importing) {
      State state = state_;
      state.bringing = BringFiles::described(state.bringing, infos);
      setState(std::move(state));
    }
    std::vector<std::optional<double>> seconds;
    for (const auto& info : infos) {
      // A file whose info can't be read has no known length and passes this test.
      if (info && info->seconds > BringFiles::longest) failed = Failure{Failure::Kind::tooLong};
      seconds.push_back(info ? std::optional(info->seconds) : std::nullopt);
    }
    if (failed) break;
    if (!library) {
      failed = Failure{};
      break;
    }
    const auto made = co_await library->draft();
    if (!self) co_return std::nullopt;
    if (!made) {
      setState({Kind::failed, state_.bringing, message(made.error())});
      co_return std::nullopt;
    }
    draft = *made;
    const VezuveVor::EpisodePackage package = *draft;
    const auto shares = BringFiles::shares(seconds);
    // With several files copying fills the bar to 0.8 and lining up takes the rest; a single file
    // has nothing to line up and uses all of it.
    const double span = files.size() > 1 ? 0.8 : 1.0;
    const auto copying = reporter(Bringing::Step::copying);
    const auto lining = reporter(Bringing::Step::liningUp);
    const std::stop_token token = stop->get_token();
    const auto copy = [files, package, shares, span, copying, token] {
      return BringFiles::copy(files, package, shares, span, copying, token);
    };
    auto sources = co_await background(copy);
    if (!self) co_return std::nullopt;
    if (!sources) {
      failed = sources.error();
      break;
    }
    std::vector<VezuveVor::LineUp::Placed> placed(files.size());
    int notLinedUp = 0;
    if (files.size() > 1) {
      if (state_.kind == Kind::importing) {
        State state = state_;
        state.bringing.progress = 0.8;
        state.bringing.step = Bringing::Step::liningUp;
        setState(std::move(state));
      }
      auto copies = *sources;
      // lineUp() works on the function's own copies, so they are returned with the result and then
      // replace the sources.
      const auto line = [files, copies, package, lining, token]() mutable {
        auto result = BringFiles::lineUp(files, copies, package, lining, token);
        return std::make_pair(std::move(result), std::move(copies));
      };
      auto lined = co_await background(line);
      if (!self) co_return std::nullopt;
      if (!lined.first) {
        failed = lined.first.error();
        break;
      }
      placed = *lined.first;
      *sources = std::move(lined.second);
      for (const auto& place : placed) notLinedUp += place.linedUp ? 0 : 1;
    }
    const auto sourcesNow = *sources;
    // The document is written once, after all recordings were added in memory, so a failure
    // halfway leaves it as it was. A single recording starts at 0; several start where lining up
    // placed them.
    const auto write = [package, sourcesNow, placed]() -> std::expected<VezuveVor::Episode, Failure> {
      auto episode = package.read();
      if (!episode)
        return std::unexpected(Failure{Failure::Kind::document, AudioCore::AudioError::io, episode.error().kind});
      VezuveVor::Episode changed = std::move(*episode);
      for (std::size_t i = 0; i < sourcesNow.size(); ++i) {
        auto next = BringFiles::adding(changed, sourcesNow[i], i, sourcesNow.size() > 1 ? placed[i].start : 0);
        if (!next) return std::unexpected(next.error());
        changed = std::move(*next);
      }
      if (auto written = package.write(changed); !written)
        return std::unexpected(Failure{Failure::Kind::document, AudioCore::AudioError::io, written.error().kind});
      return changed;
    };
    const auto episode = co_await background(write);
    if (!self) co_return std::nullopt;
    if (!episode) {
      failed = episode.error();
      break;
    }
    if (state_.kind == Kind::importing) {
      State state = state_;
      state.bringing.progress = 1;
      state.bringing.step = Bringing::Step::done;
      state.bringing.notLinedUp = notLinedUp;
      setState(std::move(state));
    }
    // The finished state stays for half a second, or three seconds when some recording could not
    // be lined up.
    const auto wait = std::chrono::milliseconds(notLinedUp > 0 ? 3000 : 500);
    co_await pause_(wait, token);
    if (!self) co_return std::nullopt;
    // The last point where a cancel is heard: moving the package into the library takes no stop
    // token.
    if (stop->stop_requested()) {
      failed = Failure{Failure::Kind::cancelled};
      break;
    }
    if (!library) {
      failed = Failure{};
      break;
    }
    const auto moved = co_await library->add(package, *episode);
    if (!self) co_return std::nullopt;
    if (!moved) {
      setState({Kind::failed, state_.bringing, message(moved.error())});
      draft.reset();
      if (library) co_await library->discard(package);
      co_return std::nullopt;
    }
    added = QUrl::fromLocalFile(QString::fromStdString(moved->url.string()));
    // Its recordings are heard as soon as the episode opens.
    Hearings::shared().ask(added->toLocalFile());
  } while (false);
  // No co_await lies between the last test of self and this, so the model is still there.
  if (added) {
    setState({});
    co_return added;
  }
  // Nothing of a failed or cancelled import stays but its text.
  if (draft && library) co_await library->discard(*draft);
  if (!self) co_return std::nullopt;
  // A stop outranks whatever error it caused on the way, so a cancelled import shows no failure
  // text.
  const Failure why = stop->stop_requested() ? Failure{Failure::Kind::cancelled} : failed.value_or(Failure{});
  if (why.kind == Failure::Kind::cancelled)
    setState({});
  else
    setState({Kind::failed, state_.bringing, failureText(why)});
  co_return std::nullopt;
}

}  // namespace Corvane

#include "moc_NewEpisodeData.cpp"
