#pragma once

#include "StudioAudio/export/ExportError.hpp"
#include "StudioAudio/export/ExportFile.hpp"
#include "StudioAudio/export/ExportFormat.hpp"
#include "StudioAudio/export/MixExport.hpp"
#include "StudioAudio/export/ExportProgress.hpp"
#include "StudioAudio/export/ExportReport.hpp"
#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stop_token>
#include <vector>

namespace Corvane {

class Desk;

// The export sheet's model: one run writes the open episode as MP3, M4A and WAV side by side
// into the library's "Exports" folder, named after the title, and then holds what each file
// measured. The mixing, finishing and measuring are the studio audio's episode export.
class ExportData : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the episode screen")
  Q_PROPERTY(int stateKind READ stateKind NOTIFY stateChanged)
  Q_PROPERTY(double done READ done NOTIFY stateChanged)
  Q_PROPERTY(bool makingSound READ makingSound NOTIFY stateChanged)
  Q_PROPERTY(QString failure READ failure NOTIFY stateChanged)
  Q_PROPERTY(QString savedName READ savedName NOTIFY stateChanged)
  Q_PROPERTY(QString targetName READ targetName CONSTANT)
  Q_PROPERTY(QVariantList rows READ rows NOTIFY stateChanged)
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
 public:
  enum class Kind { exporting, done, failed, ready };
  struct State {
    Kind kind = Kind::ready;
    StudioAudio::ExportProgress progress;
    std::vector<StudioAudio::ExportReport> reports;
    QString failure;
    friend bool operator==(const State&, const State&) = default;
  };
  // What a run exports: the episode as it is when the run starts, and its package.
  struct Snapshot {
    VezuveVor::Episode episode;
    VezuveVor::EpisodePackage package;
    QString show;  // the name of the show it belongs to; empty without one
  };
  using Source = std::function<Snapshot()>;
  // The export itself, replaceable in tests; the real one renders, finishes and measures.
  using Run = std::function<std::expected<std::vector<StudioAudio::ExportReport>, StudioAudio::ExportError>(
      const Snapshot&, const std::vector<StudioAudio::ExportFile>&, const StudioAudio::ExportProgressHandler&,
      std::stop_token)>;

  // The real export: the voice regions of every source, then the episode export of the studio
  // audio, which makes the voices' Studio sound, so that the files hold what the mix plays.
  // Blocks: run it off the main thread.
  static std::expected<std::vector<StudioAudio::ExportReport>, StudioAudio::ExportError> exportNow(
      const Snapshot& snapshot, const std::vector<StudioAudio::ExportFile>& files,
      const StudioAudio::ExportProgressHandler& progress, std::stop_token stop);

  ExportData(Source source, QString folder, Desk* desk, QObject* parent = nullptr);

  const State& state() const { return state_; }
  int stateKind() const { return int(state_.kind); }
  double done() const { return state_.progress.done; }
  bool makingSound() const { return state_.progress.makingSound; }
  const QString& failure() const { return state_.failure; }
  // The base name the three files share, once they are written.
  QString savedName() const;
  // The loudness line: the target the files are finished to, or "As mixed".
  QString targetName() const;
  // One row per format, MP3, M4A, WAV: name, description, measured text.
  QVariantList rows() const;
  // "−16.0 LUFS · −1.2 dB" for a written format; empty before.
  Q_INVOKABLE QString measured(int format) const;
  static QVariantMap texts();

  Q_INVOKABLE void exportFiles();
  Q_INVOKABLE void cancel();
  Q_INVOKABLE void showInFiles() const;
  bool running() const { return running_; }

  void setRun(Run run) { run_ = std::move(run); }
  void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }
  // A report of the export's progress, from any thread.
  void report(StudioAudio::ExportProgress progress);

  // The base name of an episode's files: its title with "/", ":", "\" and control characters
  // made "-", trimmed, a leading "." made "-", at most 120 characters and 200 bytes; for a
  // blank title the name of the episode's show ("Corvane" without one), a space and the date
  // stamp, made safe the same way.
  static QString fileName(const QString& title, const QDateTime& created, const QString& show = {});
  // The first of the name, "name 2", "name 3"... that no file of the extensions uses in the folder.
  static QString unusedName(const QString& folder, const QString& name, const QStringList& extensions);
  // One fraction digit, halves away from zero, a negative value with U+2212.
  static QString signedText(double value, const QLocale& locale);

 Q_SIGNALS:
  void stateChanged();
  // A run has ended, however it ended.
  void ended();

 private:
  void setState(State state);
  QCoro::Task<> running(Snapshot snapshot);

  Source source_;
  QString folder_;
  QPointer<Desk> desk_;
  State state_;
  Run run_;
  std::function<QDateTime()> clock_;
  std::shared_ptr<std::stop_source> stop_;
  bool running_ = false;
  std::optional<VezuveVor::StudioSound> sound_;
};

}  // namespace Corvane
