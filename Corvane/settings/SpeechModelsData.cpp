/*
 * Turns the speech models found on this computer into rows for the settings page, and runs the
 * downloads, removals and imports that change them. Long work runs on threads, one per model and
 * one for imports; they work on copies and post results back as queued calls, so the members are
 * touched on the object's own thread and need no lock. refresh() reads the disk again and ends in
 * update(), which joins that with the live download state and gives each row a whole new state. A
 * change to either source must end in one of the two, or the rows go stale.
 */
#include "SpeechModelsData.hpp"

#include "ByteCount.hpp"
#include "Reveal.hpp"
#include "SettingsTexts.hpp"
#include "SpeechModels.hpp"
#include "StudioAudio/models/Catalog.hpp"
#include "StudioAudio/models/ModelTexts.hpp"

#include <QCoreApplication>
#include <QLocale>
#include <QPointer>
#include <QQmlEngine>
#include <cmath>
#include <filesystem>

using namespace Qt::StringLiterals;

namespace Corvane {

namespace {

namespace M = StudioAudio::Models;
namespace fs = std::filesystem;
namespace T = SettingsTexts;

// The length is passed along because a string_view need not end in a null character.
QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The switch has no default, so a compiler can warn of a kind added later; without a case its size
// would be empty. A base model that is not multilingual becomes "Base English".
QString nameOf(const M::CatalogModel& model) {
  QString size;
  switch (model.kind) {
    case M::ModelKind::tiny: size = T::speechTiny; break;
    case M::ModelKind::base: size = T::speechBase; break;
    case M::ModelKind::small: size = T::speechSmall; break;
    case M::ModelKind::medium: size = T::speechMedium; break;
    case M::ModelKind::large: size = T::speechLarge; break;
  }
  return model.multilingual ? size : T::speechEnglishName.arg(size);
}

// The bytes of a stopped download: the hub's files in its partial folder (the converted file,
// made after them, is not counted).
std::int64_t partialBytes(const fs::path& folder) {
  // With the error code a missing folder gives an empty walk instead of an exception. That is an
  // ordinary case, as refresh() asks for each row, downloaded or not.
  std::error_code error;
  std::int64_t bytes = 0;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (entry.path().filename() == "converted.bin" || !entry.is_regular_file(error)) continue;
    bytes += static_cast<std::int64_t>(entry.file_size(error));
  }
  return bytes;
}

}  // namespace

SpeechModelsData::SpeechModelsData(M::Store store, M::DownloadOptions options, QObject* parent)
    : QObject(parent), store_(std::move(store)), options_(std::move(options)),
      reveal_([](const QUrl& folder) { Corvane::Reveal::inFileManager({folder}); }) {
  // Rows are made once, in catalog order, and live as long as this object. Later only their state
  // changes, so pointers to them, such as those the followers in downloads() hold, stay valid.
  for (const auto& model : M::Catalog::all()) {
    const QString sizes = T::speechSizes.arg(byteCount(model.downloadBytes), byteCount(model.convertedBytes));
    rows_.append(new SpeechModelRow(qs(model.id), nameOf(model), qs(model.languages), sizes, this));
  }
  refresh();
}

// The workers post to this object, so they must have ended before its members go. Calls still
// queued are dropped by Qt along with the object.
SpeechModelsData::~SpeechModelsData() { stopAll(); }

SpeechModelsData* SpeechModelsData::shared() {
  // A QPointer turns null when the application deletes its child, so a later call makes a new
  // object instead of returning a dangling one.
  static QPointer<SpeechModelsData> one;
  if (!one) {
    one = new SpeechModelsData(SpeechModels::store(), {}, QCoreApplication::instance());
    // Keeps the QML engine from deleting an object that C++ goes on using.
    QQmlEngine::setObjectOwnership(one, QQmlEngine::CppOwnership);
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, one, &SpeechModelsData::stopAll);
  }
  return one;
}

SpeechModels::Downloads SpeechModelsData::downloads() {
  // The functions look up shared() at each call and hold no pointer to it, so they can be kept for
  // long.
  SpeechModels::Downloads downloads;
  downloads.offer = [](const std::string& language) -> std::optional<SpeechModels::Offer> {
    const auto& model = M::Catalog::offered(language);
    const SpeechModelRow* row = shared()->row(qs(model.id));
    if (!row) return std::nullopt;
    return SpeechModels::Offer{row->id(), T::whisperNamed.arg(row->name()), row->sizes()};
  };
  // The model's download (started unless it runs already), followed until it ends.
  downloads.fetch = [](const QString& id, std::function<void(const SpeechModels::Fetched&)> told) {
    SpeechModelsData* models = shared();
    SpeechModelRow* row = models->row(id);
    // The third value says that the ask has ended, the fourth whether the model is here, the fifth
    // why it is not. An unknown id ends at once without a reason.
    if (!row) return told({std::nullopt, {}, true, false, {}});
    if (row->installed()) return told({std::nullopt, {}, true, true, {}});
    // A row that can start no download now (its removal being confirmed, say) ends the ask at once.
    if (!row->downloading() && !row->canDownload()) return told({std::nullopt, {}, true, false, models->whyNot(id)});
    // Both connections below hang on this object, so deleting it ends them together. As a child of
    // the model it also goes when that does.
    auto* follower = new QObject(models);
    const auto progress = [row, told] {
      if (row->downloading()) told({row->state().fraction, row->progressText(), false, false, {}});
    };
    QObject::connect(row, &SpeechModelRow::changed, follower, progress);
    QObject::connect(models, &SpeechModelsData::downloadEnded, follower, [follower, models, row, id, told](const QString& ended) {
      if (ended != id) return;
      follower->deleteLater();
      // ended() refreshes the rows before it emits, so installed() already tells the outcome here.
      told({std::nullopt, {}, true, row->installed(), row->installed() ? QString() : models->whyNot(id)});
    });
    // Connected first, started second: download() changes the row at once, and that change is to
    // be heard. The call after it gives a caller who joins a running download its first word; for
    // a new download it repeats the state just told.
    if (!row->downloading()) models->download(id);
    progress();
  };
  downloads.cancel = [](const QString& id) { shared()->cancel(id); };
  return downloads;
}

void SpeechModelsData::stopAll() {
  // All are asked to stop before the first is waited for, so the waits overlap instead of adding
  // up.
  for (auto& [id, thread] : downloads_) thread.request_stop();
  import_.request_stop();
  for (auto& [id, thread] : downloads_)
    if (thread.joinable()) thread.join();
  if (import_.joinable()) import_.join();
}

SpeechModelRow* SpeechModelsData::row(const QString& id) const {
  for (auto* row : rows_)
    if (row->id() == id) return row;
  return nullptr;
}

QString SpeechModelsData::whyNot(const QString& id) const {
  const SpeechModelRow* one = row(id);
  // The row's own problem is empty when the card says the hub was unreachable for all rows. The
  // sentence is then taken from the failure itself, so someone asking from elsewhere still gets a
  // reason.
  if (one && !one->problem().isEmpty()) return one->problem();
  const auto live = live_.find(id);
  return live != live_.end() && live->second.failure ? QString::fromStdString(live->second.failure->sentence) : QString();
}

QList<QObject*> SpeechModelsData::rowObjects() const {
  QList<QObject*> out;
  for (auto* row : rows_) out.append(row);
  return out;
}

QString SpeechModelsData::folder() const { return QString::fromStdString(store_.folder().string()); }

QString SpeechModelsData::status() const { return status_; }

QVariantMap SpeechModelsData::texts() const {
  return {{u"title"_s, T::speechTitle},           {u"explanation"_s, T::speechExplanation},
          {u"chooseFile"_s, T::speechChooseFile}, {u"chooseFolder"_s, T::speechChooseFolder},
          {u"modelFiles"_s, T::speechModelFiles}, {u"importing"_s, T::speechImporting},
          {u"keptIn"_s, T::speechKeptIn},         {u"showFolder"_s, T::speechShowFolder},
          {u"cancel"_s, T::speechCancel},         {u"remove"_s, T::speechRemove},
          {u"keep"_s, T::speechKeep},             {u"removeAsk"_s, T::speechRemoveAsk},
          {u"installed"_s, T::speechInstalled},   {u"hearOnImport"_s, T::speechHearOnImport}};
}

bool SpeechModelsData::hearOnImport() const { return SpeechModels::hearOnImport(); }

void SpeechModelsData::setHearOnImport(bool on) {
  if (on == hearOnImport()) return;
  SpeechModels::setHearOnImport(on);
  Q_EMIT hearOnImportChanged();
}

QString SpeechModelsData::timeLeftText(double seconds) {
  // At least a second, at most a hundred hours; a time that is no number is the least.
  const double bounded = seconds >= 1 ? std::min(seconds, 360'000.0) : 1.0;
  // Rounded up at each step, so the text does not promise too little: 59.2 s becomes 60 and reads
  // "about 1 min left", 90 s reads 2 min, and 3541 s gives 60 minutes, so "about 1 h 0 min left".
  const auto s = static_cast<long long>(std::ceil(bounded));
  if (s < 60) return T::speechSecondsLeft.arg(s);
  const long long minutes = (s + 59) / 60;
  if (minutes < 60) return T::speechMinutesLeft.arg(minutes);
  return T::speechHoursLeft.arg(minutes / 60).arg(minutes % 60);
}

QString SpeechModelsData::speedText(double speed) {
  // With one decimal 9.96 would read "10.0", so the decimal is dropped just before ten: 4.52 shows
  // as 4.5, 9.96 as 10 and 12.3 as 12.
  const int digits = speed < 9.95 ? 1 : 0;
  return T::speechSpeed.arg(QLocale().toString(speed, 'f', digits));
}

// Reads the disk on the calling thread, so it runs when files may have changed, at the end of a
// download, removal or import, while progress reports go to update() alone.
void SpeechModelsData::refresh() {
  installed_.clear();
  for (const auto& model : store_.installed()) installed_.append(QString::fromStdString(model.id));
  damaged_.clear();
  for (const auto& id : store_.damaged()) damaged_.append(QString::fromStdString(id));
  partial_.clear();
  for (auto* row : rows_) {
    const auto bytes = partialBytes(store_.partialFolder(row->id().toStdString()));
    if (bytes > 0) partial_[row->id()] = bytes;
  }
  update();
}

void SpeechModelsData::update() {
  std::vector<std::string> ids;
  for (const auto& id : installed_) ids.push_back(id.toStdString());
  // Null when no installed model suits, which the tests of both pointers below allow for.
  const M::CatalogModel* english = M::Catalog::best(ids, "en");
  // "mul": the code of many languages, which only multilingual models hear.
  const M::CatalogModel* others = M::Catalog::best(ids, "mul");
  const bool noModel = installed_.isEmpty();
  bool unreachable = false;

  for (auto* row : rows_) {
    const QString& id = row->id();
    // A copy, and a default one for a model without an entry; reading through live_[id] would add
    // an entry for each row.
    const Live live = live_.contains(id) ? live_.at(id) : Live{};
    SpeechModelRow::State state;
    state.installed = installed_.contains(id);
    const auto speed = SpeechModels::measuredSpeed(id);
    state.speed = speed ? speedText(*speed) : T::speechNotMeasured;
    const bool forEnglish = english && qs(english->id) == id, forOthers = others && qs(others->id) == id;
    state.usedFor = forEnglish && forOthers ? T::speechUsedEverywhere
                    : forEnglish            ? T::speechUsedEnglish
                    : forOthers             ? T::speechUsedOthers
                                            : QString();
    if (noModel && id == qs(M::Catalog::defaultModel())) state.defaultTag = T::speechDefault;
    state.downloading = live.downloading;
    state.stopping = live.stopping;
    state.partial = partial_.contains(id) && !state.installed;
    state.confirmingRemove = live.confirmingRemove;
    if (live.downloading) {
      if (live.stopping) {
        state.progressText = T::speechStopping;
      } else if (!live.progress) {
        state.progressText = T::speechConnecting;
      } else {
        const auto& p = *live.progress;
        // An unknown total leaves the fraction unset, so the page has nothing to measure. 30 of
        // 120 bytes give 0.25; the clamp keeps a count beyond the total at 1.
        if (p.total > 0) state.fraction = std::clamp(static_cast<double>(p.done) / static_cast<double>(p.total), 0.0, 1.0);
        using Stage = M::DownloadProgress::Stage;
        if (p.stage == Stage::checking) state.progressText = T::speechChecking;
        else if (p.stage == Stage::converting) state.progressText = T::speechConverting;
        else if (p.secondsLeft)
          state.progressText = T::speechProgress.arg(byteCount(p.done), byteCount(p.total), timeLeftText(*p.secondsLeft));
        else state.progressText = T::speechProgressNoTime.arg(byteCount(p.done), byteCount(p.total));
      }
    } else if (state.partial) {
      const M::CatalogModel* model = M::Catalog::find(id.toStdString());
      // The total last reported by a download is preferred to the catalog's figure, which serves
      // when no download has reported one since this object was made.
      const std::int64_t total = totals_.contains(id) ? totals_.at(id) : model ? model->downloadBytes : 0;
      state.note = T::speechPartial.arg(byteCount(partial_.at(id)), byteCount(total));
    }
    if (damaged_.contains(id) && !state.installed && !live.downloading) {
      // Its row offers to download it again, which replaces the file.
      state.failed = true;
      state.problem = qs(M::Texts::installedDamaged);
    }
    // Comes after the damaged case, so the sentence of a fresh failure replaces the one about the
    // damaged file.
    if (live.failure && !live.downloading) {
      state.failed = true;
      state.neverStarted = !live.started;
      // With no model at all, an unreachable hub is the card's one sentence.
      if (live.failure->kind == M::ModelError::Kind::unreachable && noModel) unreachable = true;
      else state.problem = QString::fromStdString(live.failure->sentence);
    }
    // The row compares the whole state and signals only a difference, so running through all rows
    // for one progress report costs the page little.
    row->setState(std::move(state));
  }
  setStatus(noModel ? (unreachable ? T::speechNoModelNoNetwork : T::speechNoModel) : QString());
}

void SpeechModelsData::download(const QString& id) {
  SpeechModelRow* row = this->row(id);
  // canDownload() is false while this model downloads, which keeps the join below from waiting on
  // a running worker.
  if (!row || !row->canDownload()) return;
  auto& thread = downloads_[id];
  if (thread.joinable()) thread.join();  // the last one ended: its end was told
  // A new entry, so the failure and the confirmation of an earlier try are forgotten.
  live_[id] = Live{.downloading = true};
  update();
  // The worker gets its own store, options and id, and uses the object only as the target of
  // queued calls. Reading members here would race with the main thread.
  thread = std::jthread([this, store = store_, options = options_, id](std::stop_token stop) {
    const auto told = [this, id](const M::DownloadProgress& progress) {
      QMetaObject::invokeMethod(this, [this, id, progress] { progressed(id, progress); }, Qt::QueuedConnection);
    };
    const auto made = M::Download(store, options).download(id.toStdString(), told, stop);
    std::optional<M::ModelError> failure;
    if (!made) failure = made.error();
    QMetaObject::invokeMethod(this, [this, id, failure] { ended(id, failure); }, Qt::QueuedConnection);
  });
}

void SpeechModelsData::progressed(const QString& id, const M::DownloadProgress& progress) {
  auto& live = live_[id];
  // A report that finds the download no longer running is dropped, so it cannot put progress back
  // on the row.
  if (!live.downloading) return;
  // A download goes through its stages once: a last word from the hub after the conversion (its
  // revision asked) is no more downloading.
  if (live.progress && progress.stage < live.progress->stage) return;
  live.progress = progress;
  // Bytes received, or a stage past downloading, prove that the hub was reached. A failure after
  // this offers "Download again" instead of "Try again".
  if (progress.done > 0 || progress.stage != M::DownloadProgress::Stage::downloading) live.started = true;
  if (progress.total > 0) totals_[id] = progress.total;
  update();
}

void SpeechModelsData::ended(const QString& id, std::optional<M::ModelError> failure) {
  auto& live = live_[id];
  // The thread is not joined here; the next download() of this model or stopAll() does that.
  live.downloading = live.stopping = false;
  live.progress.reset();
  // A stop the person asked for is no failure.
  if (failure && failure->kind == M::ModelError::Kind::cancelled)
    live.failure.reset();
  else
    live.failure = std::move(failure);
  // The disk is read before the signal goes out, because listeners ask the row at once whether the
  // model is installed.
  refresh();
  Q_EMIT downloadEnded(id);
}

void SpeechModelsData::cancel(const QString& id) {
  auto found = downloads_.find(id);
  auto& live = live_[id];
  if (found == downloads_.end() || !live.downloading) return;
  // The row still counts as downloading until the worker has ended and ended() runs, so no second
  // download can start in between.
  live.stopping = true;
  found->second.request_stop();
  update();
}

void SpeechModelsData::askRemove(const QString& id) {
  SpeechModelRow* row = this->row(id);
  if (!row || !row->canRemove()) return;
  // While this is set the row offers neither Download nor Remove; keep() or remove() clears it.
  live_[id].confirmingRemove = true;
  update();
}

void SpeechModelsData::keep(const QString& id) {
  live_[id].confirmingRemove = false;
  update();
}

void SpeechModelsData::remove(const QString& id) {
  SpeechModelRow* row = this->row(id);
  if (!row || live_[id].downloading) return;
  auto& live = live_[id];
  live.confirmingRemove = false;
  live.failure.reset();
  // A failed removal is kept like a failed download, so it reaches the row as its problem through
  // update().
  if (const auto removed = store_.remove(id.toStdString()); !removed) live.failure = removed.error();
  // The reported size goes with the files; the catalog's figure counts again until a new download
  // reports.
  totals_.erase(id);
  refresh();
}

void SpeechModelsData::importFrom(const QList<QUrl>& chosen) {
  // Only the first of the chosen items is imported, and only one import runs at a time.
  if (importing_ || chosen.isEmpty() || !chosen.first().isLocalFile()) return;
  const fs::path from = chosen.first().toLocalFile().toStdString();
  // importing_ turns false in imported(), which the worker posts as its last act, so this join has
  // next to nothing to wait for.
  if (import_.joinable()) import_.join();
  setProblem({});
  setImporting(true);
  import_ = std::jthread([this, store = store_, from](std::stop_token stop) {
    const auto made = store.import(from, stop);
    std::optional<M::ModelError> failure;
    if (!made) failure = made.error();
    QMetaObject::invokeMethod(this, [this, failure] { imported(failure); }, Qt::QueuedConnection);
  });
}

void SpeechModelsData::imported(std::optional<M::ModelError> failure) {
  setImporting(false);
  // A cancelled import clears the problem as a successful one does. This text belongs to imports;
  // a download's failure shows on its row.
  setProblem(failure && failure->kind != M::ModelError::Kind::cancelled ? QString::fromStdString(failure->sentence)
                                                                         : QString());
  refresh();
  Q_EMIT importEnded();
}

void SpeechModelsData::showFolder() {
  std::error_code error;
  // An error is not reported; the folder is then handed on as it is.
  fs::create_directories(store_.folder(), error);  // there to be shown before the first model
  reveal_(QUrl::fromLocalFile(folder()));
}

void SpeechModelsData::setStatus(QString status) {
  if (status == status_) return;
  status_ = std::move(status);
  Q_EMIT statusChanged();
}

void SpeechModelsData::setProblem(QString problem) {
  if (problem == problem_) return;
  problem_ = std::move(problem);
  Q_EMIT problemChanged();
}

void SpeechModelsData::setImporting(bool importing) {
  if (importing == importing_) return;
  // Also the guard that importFrom() tests, so it has to be set before the worker starts and
  // cleared once its result is in.
  importing_ = importing;
  Q_EMIT importingChanged();
}

}  // namespace Corvane

#include "moc_SpeechModelsData.cpp"
