#pragma once

#include "SpeechModelRow.hpp"
#include "SpeechModels.hpp"
#include "StudioAudio/models/Download.hpp"
#include "StudioAudio/models/Store.hpp"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <map>
#include <optional>
#include <thread>

namespace Corvane {

// "Transcription on this computer" on the settings page: each catalog model with its sizes,
// languages, measured speed here, whether it is installed and what the studio hears with it; its
// download (on a thread of its own, progress brought to the main thread, stopped through its
// stop token, resumed by the next download), removal, import of a chosen file or folder, and the
// models folder. One lives for the whole run (`shared()`), so a download goes on while the page
// is closed; the page reads it through its own model. Main thread only.
class SpeechModelsData : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the settings page's model gives it")
  Q_PROPERTY(QList<QObject*> rows READ rowObjects CONSTANT)
  Q_PROPERTY(QString folder READ folder CONSTANT)
  Q_PROPERTY(QString status READ status NOTIFY statusChanged)
  Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)
  Q_PROPERTY(bool importing READ importing NOTIFY importingChanged)
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
  Q_PROPERTY(bool hearOnImport READ hearOnImport WRITE setHearOnImport NOTIFY hearOnImportChanged)
 public:
  using Shower = std::function<void(const QUrl& folder)>;

  SpeechModelsData(StudioAudio::Models::Store store, StudioAudio::Models::DownloadOptions options = {},
                   QObject* parent = nullptr);
  ~SpeechModelsData() override;

  // The run's own, over `SpeechModels::store()` and the hub of $HF_ENDPOINT; made on first use,
  // owned by the application and stopped when it quits.
  static SpeechModelsData* shared();
  // The run's downloads as the areas that offer a model in place use them (`SpeechModels::Downloads`):
  // the catalog's model for a language, and its download through `shared()`, followed to its end.
  static SpeechModels::Downloads downloads();

  // Shows the folder in the file manager (`Reveal::inFileManager` by default).
  void setReveal(Shower reveal) { reveal_ = std::move(reveal); }

  const QList<SpeechModelRow*>& rows() const { return rows_; }
  SpeechModelRow* row(const QString& id) const;
  // Why the model's last download, import or removal failed (its row's problem, else the failure's
  // own sentence, which the row leaves to the card where the hub is out of reach); empty if none.
  QString whyNot(const QString& id) const;
  QList<QObject*> rowObjects() const;
  QString folder() const;
  // The card's sentence while no model is installed (naming an unreachable hub), else empty.
  QString status() const;
  // Why the last import failed.
  QString problem() const { return problem_; }
  bool importing() const { return importing_; }
  QVariantMap texts() const;

  // Whether recordings brought into an episode are heard at once (kept in the studio's settings).
  bool hearOnImport() const;
  void setHearOnImport(bool on);

  // Reads the folder again: what is installed, stopped downloads, the speeds measured.
  Q_INVOKABLE void refresh();
  Q_INVOKABLE void download(const QString& id);
  Q_INVOKABLE void cancel(const QString& id);
  // Remove asks once; `keep` takes the question back.
  Q_INVOKABLE void askRemove(const QString& id);
  Q_INVOKABLE void keep(const QString& id);
  Q_INVOKABLE void remove(const QString& id);
  // A whisper.cpp model file or a Hugging Face Whisper folder, as a chooser answers.
  Q_INVOKABLE void importFrom(const QList<QUrl>& chosen);
  Q_INVOKABLE void showFolder();
  // Stops every download and import and waits for their threads.
  void stopAll();

  // What the rows show, for the view and the tests.
  static QString timeLeftText(double seconds);
  static QString speedText(double timesRealTime);

 Q_SIGNALS:
  void statusChanged();
  void problemChanged();
  void importingChanged();
  void hearOnImportChanged();
  // A download ended, however (installed, failed or stopped); an import ended.
  void downloadEnded(const QString& id);
  void importEnded();

 private:
  // What the rows' states are made from, besides the folder.
  struct Live {
    bool downloading = false;
    bool stopping = false;
    std::optional<StudioAudio::Models::DownloadProgress> progress;
    std::optional<StudioAudio::Models::ModelError> failure;
    bool started = false;  // some of the files came, so a failure is of a download that ran
    bool confirmingRemove = false;
  };

  void progressed(const QString& id, const StudioAudio::Models::DownloadProgress& progress);
  void ended(const QString& id, std::optional<StudioAudio::Models::ModelError> failure);
  void imported(std::optional<StudioAudio::Models::ModelError> failure);
  void update();
  void setStatus(QString status);
  void setProblem(QString problem);
  void setImporting(bool importing);

  StudioAudio::Models::Store store_;
  StudioAudio::Models::DownloadOptions options_;
  Shower reveal_;
  QList<SpeechModelRow*> rows_;
  std::map<QString, Live> live_;
  std::map<QString, std::int64_t> partial_;  // bytes of stopped downloads
  std::map<QString, std::int64_t> totals_;   // the last total a download told
  QList<QString> installed_;
  QList<QString> damaged_;  // installed once, their files changed since
  QString status_;
  QString problem_;
  bool importing_ = false;
  std::map<QString, std::jthread> downloads_;
  std::jthread import_;
};

}  // namespace Corvane
