#pragma once

#include "TranscriptionJob.hpp"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace Corvane {

// What the edit stage shows of the episode's transcription job where the transcript will be: the
// gate's row (its icon, title, reason, buttons and notes), the progress while the job works, and
// whether the area shows at all. A reader of the job the studio owns (`TranscriptionJobs::of`):
// made and let go with the stage's model while the job goes on, every figure read from the job
// and every button handed to it. Main thread only.
class TranscribeData : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The edit stage makes it.")
  Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
  Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
  Q_PROPERTY(QString icon READ icon NOTIFY stateChanged)
  Q_PROPERTY(bool warns READ warns NOTIFY stateChanged)
  Q_PROPERTY(QString title READ title NOTIFY stateChanged)
  Q_PROPERTY(QString reason READ reason NOTIFY stateChanged)
  Q_PROPERTY(QString problem READ problem NOTIFY stateChanged)
  Q_PROPERTY(QString actionTitle READ actionTitle NOTIFY stateChanged)
  Q_PROPERTY(QString actionIcon READ actionIcon NOTIFY stateChanged)
  Q_PROPERTY(QString hereTitle READ hereTitle NOTIFY stateChanged)
  Q_PROPERTY(QString hereNote READ hereNote NOTIFY stateChanged)
  Q_PROPERTY(bool needsAccount READ needsAccount NOTIFY stateChanged)
  Q_PROPERTY(QString workingHint READ workingHint NOTIFY stateChanged)
  Q_PROPERTY(bool working READ working NOTIFY stateChanged)
  Q_PROPERTY(bool canStop READ canStop NOTIFY stateChanged)
  Q_PROPERTY(QString workingTitle READ workingTitle NOTIFY stateChanged)
  Q_PROPERTY(QString heardText READ heardText NOTIFY progressChanged)
  Q_PROPERTY(QString stopTitle READ stopTitle NOTIFY stateChanged)
  Q_PROPERTY(QString serviceName READ serviceName CONSTANT)

 public:
  using State = TranscriptionJob::State;

  explicit TranscribeData(std::shared_ptr<TranscriptionJob> job, QObject* parent = nullptr);

  const std::shared_ptr<TranscriptionJob>& job() const { return job_; }

  double progress() const { return job_->progress(); }
  // The edit stage shows the job's area: the episode has audio, no words yet, and the job is not
  // idle, or no job runs while takes are heard on their own.
  bool shown() const;

  // The gate's row for the state.
  QString icon() const;
  bool warns() const { return job_->state() == State::failed; }
  QString title() const;
  QString reason() const;
  // Why the model's last download stopped, said apart from the offer; empty otherwise.
  QString problem() const;
  QString actionTitle() const;
  QString actionIcon() const;
  QString hereTitle() const;
  QString hereNote() const;
  bool needsAccount() const;
  QString workingHint() const;
  // The job works, or no job runs while takes of the episode are heard on their own (what a stop
  // left, the rest of an interrupted take): their hearing holds the place as a job does.
  bool working() const;
  // Stop ends the job (Cancel, the model's download); the takes' own hearing is not the job's to stop.
  bool canStop() const;
  QString workingTitle() const;
  // While this computer hears: the parts heard over every track's parts ("3 of 12 parts heard"),
  // the measure the bar shows; empty otherwise.
  QString heardText() const;
  QString stopTitle() const;
  // What needs an account, as the gate's note names it: the transcript service.
  QString serviceName() const;

  // The gate's main button: consent (stored, then a hosted pass), the model's download, a retry,
  // or the local road.
  Q_INVOKABLE void act();
  // The gate's button for this computer (and the offer's built-in recogniser).
  Q_INVOKABLE void transcribeHere();
  // Stop, or Cancel of the model's download.
  Q_INVOKABLE void stop();

 Q_SIGNALS:
  void stateChanged();
  void progressChanged();
  void shownChanged();

 private:
  // The failed row's reason, before the note on words that could not be read.
  QString gateReason() const;
  // The tracks waiting whose stored words could not be read as the episode opened, and where the
  // damaged files are kept; empty when none.
  QString unreadableNote() const;
  void followShown();

  std::shared_ptr<TranscriptionJob> job_;
  bool shown_ = false;
};

}  // namespace Corvane
