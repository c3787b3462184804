/*
 * Runs an episode export away from the caller's thread and turns its outcome into the state the
 * sheet shows. exportFiles() takes a snapshot of the episode and starts the coroutine running(),
 * which picks file names, hands the work to the thread pool and resumes with its result. Workers
 * share nothing with the object but the stop source; their progress comes back as queued calls to
 * report(). Each state change goes through setState(), which tells QML. The static helpers at the
 * end make the file names and format the numbers.
 */
#include "ExportData.hpp"
#include "Utf8Text.hpp"

#include "Desk.hpp"
#include "ExportMessage.hpp"
#include "ExportTexts.hpp"
#include "Finish.hpp"
#include "Reveal.hpp"
#include "StudioAudio/export/EpisodeExport.hpp"
#include "StudioAudio/sound/VoiceActivity.hpp"

#include <QDir>
#include <QFileInfo>
#include <QTextBoundaryFinder>
#include <QTimeZone>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

namespace Corvane {

namespace {

using StudioAudio::ExportFormat;

// The order of files and rows; rows() uses the same index for its names and details.
constexpr ExportFormat order[] = {ExportFormat::mp3, ExportFormat::m4a, ExportFormat::wav};
// Counted in grapheme clusters, so a letter with a combining accent is one.
constexpr qsizetype mostCharacters = 120;
// Room is left for " 999" and the extension within the file system's 255 bytes a name.
constexpr qsizetype mostBytes = 200;

using Utf8::text;

}  // namespace

std::expected<std::vector<StudioAudio::ExportReport>, StudioAudio::ExportError> ExportData::exportNow(
    const Snapshot& snapshot, const std::vector<StudioAudio::ExportFile>& files,
    const StudioAudio::ExportProgressHandler& progress, std::stop_token stop) {
  VezuveVor::VoiceActivity activity;
  for (const auto& [id, regions] : StudioAudio::VoiceActivity::all(snapshot.episode, snapshot.package)) {
    // The lookup makes the entry even for a source without regions, so it is still listed, with no
    // voice.
    auto& ranges = activity[id];
    for (const auto& range : regions) ranges.push_back({range.start, range.end});
  }
  return StudioAudio::exportEpisode(snapshot.episode, snapshot.package, activity, files, progress, stop);
}

ExportData::ExportData(Source source, QString folder, Desk* desk, QObject* parent)
    : QObject(parent),
      source_(std::move(source)),
      folder_(std::move(folder)),
      desk_(desk),
      run_(&exportNow),
      clock_([] { return QDateTime::currentDateTime(); }) {
  // Read once, as targetName is a CONSTANT property.
  if (source_) sound_ = source_().episode.sound;
}

// Compares the whole state, so setting an equal one emits nothing.
void ExportData::setState(State state) {
  if (state_ == state) return;
  state_ = std::move(state);
  Q_EMIT stateChanged();
}

// All files of a run share one base name, so the first report is enough. Just the last extension
// is cut: "Part 1.5.mp3" gives "Part 1.5".
QString ExportData::savedName() const {
  if (state_.kind != Kind::done || state_.reports.empty()) return {};
  return QFileInfo(QString::fromStdString(state_.reports.front().file.string())).completeBaseName();
}

QString ExportData::targetName() const {
  // Without sound settings the standard target is named.
  if (!sound_) return Finish::name(VezuveVor::StudioSound::standard().target);
  if (sound_->loudness) return Finish::name(sound_->target);
  return text(ExportTexts::asMixed);
}

// The format is the number that rows() gives out under "format". A format without a report gives
// an empty text.
QString ExportData::measured(int format) const {
  if (state_.kind != Kind::done) return {};
  for (const auto& report : state_.reports)
    if (int(report.format) == format)
      return signedText(report.loudness.integrated, QLocale()) + text(ExportTexts::measuredMiddle) +
             signedText(report.loudness.truePeak, QLocale()) + text(ExportTexts::measuredEnd);
  return {};
}

QVariantList ExportData::rows() const {
  QVariantList rows;
  // Parallel to order and names: a format added or moved must change in all three, and in the
  // loop's count.
  const char* details[] = {ExportTexts::mp3Detail, ExportTexts::m4aDetail, ExportTexts::wavDetail};
  const char* names[] = {"MP3", "M4A", "WAV"};
  for (int i = 0; i < 3; ++i)
    rows.append(QVariantMap{{QStringLiteral("format"), int(order[i])},
                            {QStringLiteral("name"), QString::fromLatin1(names[i])},
                            {QStringLiteral("detail"), text(details[i])},
                            {QStringLiteral("measured"), measured(int(order[i]))}});
  return rows;
}

QVariantMap ExportData::texts() {
  return {{QStringLiteral("title"), text(ExportTexts::title)},
          {QStringLiteral("lead"), text(ExportTexts::lead)},
          {QStringLiteral("loudness"), text(ExportTexts::loudness)},
          {QStringLiteral("whereSaved"), text(ExportTexts::whereSaved)},
          {QStringLiteral("makingSound"), text(ExportTexts::makingSound)},
          {QStringLiteral("mixing"), text(ExportTexts::mixing)},
          {QStringLiteral("exporting"), text(ExportTexts::exporting)},
          {QStringLiteral("cancel"), text(ExportTexts::cancel)},
          {QStringLiteral("export"), text(ExportTexts::exportTitle)},
          {QStringLiteral("showInFiles"), text(ExportTexts::showInFiles)},
          {QStringLiteral("done"), text(ExportTexts::done)}};
}

void ExportData::exportFiles() {
  // One run at a time: stop_ and running_ belong to the current one.
  if (state_.kind == Kind::exporting) return;
  setState({Kind::exporting, {0, false}, {}, {}});
  Snapshot snapshot = source_();
  // A new source for each run, because a stop request cannot be taken back.
  stop_ = std::make_shared<std::stop_source>();
  running_ = true;
  // Lets the desk end a run before it closes down: the handler asks for the stop, then waits for
  // ended(). It holds a QPointer, as this object may be gone by then.
  if (desk_)
    desk_->addEnding(this, [self = QPointer<ExportData>(this)]() -> QCoro::Task<> {
      if (!self || !self->running_) co_return;
      self->cancel();
      co_await qCoro(self.data(), &ExportData::ended);
    });
  // The coroutine sets the state itself, so nothing is left to do when it finishes.
  QCoro::connect(running(std::move(snapshot)), this, [] {});
}

QCoro::Task<> ExportData::running(Snapshot snapshot) {
  // The object can be deleted while the export is awaited. What the work needs is therefore copied
  // into locals, and self is checked before any member is touched again.
  QPointer<ExportData> self(this);
  const auto stop = stop_;
  const QString folder = folder_;
  // The clock's time matters just for a blank title.
  const QString base = unusedName(folder, fileName(QString::fromStdString(snapshot.episode.title), clock_(), snapshot.show),
                                  {QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("wav")});
  std::vector<StudioAudio::ExportFile> files;
  for (ExportFormat format : order)
    files.push_back({std::filesystem::path(QDir(folder).filePath(base).toStdString() + "." +
                                           std::string(StudioAudio::fileExtension(format))),
                     format});
  const auto run = run_;
  // Called on the run's threads, so the report is queued to the application's thread, where self
  // is checked before use.
  const StudioAudio::ExportProgressHandler progress = [self](const StudioAudio::ExportProgress& report) {
    QMetaObject::invokeMethod(
        qApp,
        [self, report] {
          if (self) self->report(report);
        },
        Qt::QueuedConnection);
  };
  // Nothing is made inside the awaited expression: the compiler mishandles such temporaries.
  auto work = [folder, snapshot = std::move(snapshot), files, progress, run,
               stop]() -> std::expected<std::vector<StudioAudio::ExportReport>, StudioAudio::ExportError> {
    if (!QDir().mkpath(folder)) return std::unexpected(StudioAudio::ExportError::unwritable(folder.toStdString()));
    // A cancel may arrive while the work still waits for a free pool thread.
    if (stop->stop_requested()) return std::unexpected(StudioAudio::ExportError::cancel());
    return run(snapshot, files, progress, stop->get_token());
  };
  auto future = QtConcurrent::run(std::move(work));
  auto result = co_await future;
  if (!self) co_return;
  // Progress still queued from the run's threads finds the run ended and is dropped.
  running_ = false;
  // Success is tested first, so a run that finished in spite of a late cancel still counts as
  // done. After a stop request any error leads back to ready, without a failure text.
  if (result)
    setState({Kind::done, {1, false}, std::move(*result), {}});
  else if (result.error().kind == StudioAudio::ExportError::Kind::cancelled || stop->stop_requested())
    setState({Kind::ready, {}, {}, {}});
  // An error that names the file or folder that cannot be written says more than "not written".
  else if (!result.error().isUnwritable() && !QFileInfo(folder).isDir())
    setState({Kind::failed, {}, {}, text(ExportTexts::notWritten)});
  else
    setState({Kind::failed, {}, {}, exportMessage(result.error())});
  if (desk_) desk_->removeEnding(this);
  // Comes last, so that whoever waits for it finds running() false and the final state set.
  Q_EMIT ended();
}

void ExportData::report(StudioAudio::ExportProgress progress) {
  // A report can still be in the event queue after its run has ended.
  if (state_.kind != Kind::exporting || !running_) return;
  const auto& shown = state_.progress;
  // Limits redraws to steps of a hundredth: after 0.40, 0.405 is dropped and 0.42 is shown. The
  // end and a change of phase pass whatever the step.
  if (progress.done >= 1 || progress.done - shown.done >= 0.01 || progress.makingSound != shown.makingSound)
    setState({Kind::exporting, progress, {}, {}});
}

// Just asks. The state stays exporting until the work returns and running() sees the result.
void ExportData::cancel() {
  if (running_ && stop_) stop_->request_stop();
}

void ExportData::showInFiles() const {
  if (state_.kind != Kind::done) return;
  QList<QUrl> files;
  for (const auto& report : state_.reports)
    files.append(QUrl::fromLocalFile(QString::fromStdString(report.file.string())));
  Reveal::inFileManager(files);
}

QString ExportData::fileName(const QString& title, const QDateTime& created, const QString& show) {
  QString name;
  for (const QChar c : title) {
    const bool control = c.unicode() < 0x20 || c.unicode() == 0x7f;
    // Control characters that count as space, such as tab and newline, are kept here so that
    // trimmed() can drop them at the ends. Those left inside become "-" below: "\tA\tB\n" gives
    // "A-B".
    name += (c == u'/' || c == u':' || c == u'\\' || (control && !c.isSpace())) ? QChar(u'-') : c;
  }
  name = name.trimmed();
  for (QChar& c : name)
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) c = u'-';
  // Tested after trimming, which can bring a dot to the front. A leading dot would hide the file
  // on Unix systems.
  if (name.startsWith(u'.')) name[0] = u'-';
  if (name.isEmpty()) {
    // The show's name (or the program's without one) and the date stamp, made file-safe alike.
    const QString lead = show.trimmed().isEmpty() ? text(ExportTexts::noShow) : show.trimmed();
    const QDateTime local = created.toLocalTime();
    // The recursion ends after one step, since the stamp is never blank. The time is written with
    // a dot because a colon would become "-".
    return fileName(text(ExportTexts::untitledStamp).arg(lead, local.toString(QStringLiteral("yyyy-MM-dd HH.mm"))),
                    created);
  }
  // Cut at whole characters as the user sees them, within both limits.
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
  qsizetype end = 0, count = 0;
  while (count < mostCharacters) {
    const qsizetype next = graphemes.toNextBoundary();
    if (next < 0) break;
    // Bytes can run out first: with characters of three bytes the name ends after 66 of them, at
    // 198 bytes.
    if (name.left(next).toUtf8().size() > mostBytes) break;
    end = next;
    ++count;
  }
  return name.left(end);
}

QString ExportData::unusedName(const QString& folder, const QString& name, const QStringList& extensions) {
  const QDir dir(folder);
  for (int n = 1;; ++n) {
    const QString candidate = n == 1 ? name : QStringLiteral("%1 %2").arg(name).arg(n);
    // One existing file rules the name out for all extensions, so the set stays together: with
    // just "Pilot.wav" there, the result is "Pilot 2".
    const bool taken = std::any_of(extensions.begin(), extensions.end(), [&](const QString& extension) {
      return QFileInfo::exists(dir.filePath(candidate + u'.' + extension));
    });
    if (!taken) return candidate;
  }
}

QString ExportData::signedText(double value, const QLocale& locale) {
  // Rounded before the sign is tested: -0.04 becomes zero and prints as "0.0", without a minus.
  const double rounded = std::round(value * 10) / 10;
  const QString digits = locale.toString(std::fabs(rounded), 'f', 1);
  return rounded < 0 ? QStringLiteral("\u2212") + digits : digits;
}

}  // namespace Corvane

#include "moc_ExportData.cpp"
