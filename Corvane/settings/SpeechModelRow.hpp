#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace Corvane {

// One catalog model as the settings page shows it; its model (`SpeechModelsData`) sets its state
// and owns it. Properties notify only when the state really changes.
class SpeechModelRow : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by SpeechModelsData")
  Q_PROPERTY(QString id READ id CONSTANT)
  Q_PROPERTY(QString name READ name CONSTANT)
  Q_PROPERTY(QString languages READ languages CONSTANT)
  Q_PROPERTY(QString sizes READ sizes CONSTANT)
  Q_PROPERTY(QString speed READ speed NOTIFY changed)
  Q_PROPERTY(bool installed READ installed NOTIFY changed)
  Q_PROPERTY(QString usedFor READ usedFor NOTIFY changed)
  Q_PROPERTY(QString defaultTag READ defaultTag NOTIFY changed)
  Q_PROPERTY(bool downloading READ downloading NOTIFY changed)
  Q_PROPERTY(bool stopping READ stopping NOTIFY changed)
  Q_PROPERTY(QVariant fraction READ fraction NOTIFY changed)
  Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
  Q_PROPERTY(QString note READ note NOTIFY changed)
  Q_PROPERTY(QString problem READ problem NOTIFY changed)
  Q_PROPERTY(bool confirmingRemove READ confirmingRemove NOTIFY changed)
  Q_PROPERTY(bool canDownload READ canDownload NOTIFY changed)
  Q_PROPERTY(QString downloadTitle READ downloadTitle NOTIFY changed)
  Q_PROPERTY(bool canRemove READ canRemove NOTIFY changed)
 public:
  struct State {
    bool installed = false;
    QString speed;
    QString usedFor;
    QString defaultTag;  // on the model the studio starts with, until any model is here
    bool downloading = false;
    bool stopping = false;
    std::optional<double> fraction;  // none while the download is not measured in bytes
    QString progressText;
    bool partial = false;  // a cut or stopped download lies in the partial folder
    QString note;          // how far a stopped download got
    bool failed = false;   // the last download or removal failed
    bool neverStarted = false;  // it failed before any of its files came (the hub unreachable)
    QString problem;       // why, unless the page says it once for all
    bool confirmingRemove = false;
    bool operator==(const State&) const = default;
  };

  SpeechModelRow(QString id, QString name, QString languages, QString sizes, QObject* parent);

  const QString& id() const { return id_; }
  const QString& name() const { return name_; }
  const QString& languages() const { return languages_; }
  const QString& sizes() const { return sizes_; }
  const State& state() const { return state_; }
  void setState(State state);

  QString speed() const { return state_.speed; }
  bool installed() const { return state_.installed; }
  QString usedFor() const { return state_.usedFor; }
  QString defaultTag() const { return state_.defaultTag; }
  bool downloading() const { return state_.downloading; }
  bool stopping() const { return state_.stopping; }
  QVariant fraction() const { return state_.fraction ? QVariant(*state_.fraction) : QVariant(); }
  QString progressText() const { return state_.progressText; }
  QString note() const { return state_.note; }
  QString problem() const { return state_.problem; }
  bool confirmingRemove() const { return state_.confirmingRemove; }
  // Download where the model is neither there nor coming; "Download again" after a cut, a stop or a
  // failure of a download that ran, "Try again" after one that never started.
  bool canDownload() const { return !state_.installed && !state_.downloading && !state_.confirmingRemove; }
  QString downloadTitle() const;
  // Remove what is there: the model, or the files of a stopped download.
  bool canRemove() const {
    return (state_.installed || state_.partial) && !state_.downloading && !state_.confirmingRemove;
  }

 Q_SIGNALS:
  void changed();

 private:
  QString id_, name_, languages_, sizes_;
  State state_;
};

}  // namespace Corvane
