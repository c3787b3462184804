#pragma once

// moc cannot parse the standard library's concepts that the research record's header brings.
#ifndef Q_MOC_RUN
#include "ResearchAsk.hpp"

#include "VezuveVor/document/Research.hpp"
#endif
#include "ResearchFormData.hpp"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <set>

namespace Corvane {

class OpenEpisode;
class ProducerData;
class StudioSetup;

// The research board's model over the open episode, the show store and the Producer: the
// request being filled in, the research started as a Producer turn, digging deeper and writing
// the plan from the findings, the one problem sentence of the request, and opening the source
// behind a finding. The research itself is the episode's; the agent writes it through the studio
// tools, and the model only compares the episode before and after a turn. The request's form is
// the one the new-episode page shows, over the same form model. Main thread.
class ResearchData : public ResearchFormData {
  Q_OBJECT
  Q_PROPERTY(bool searches READ searches NOTIFY producerChanged)
  Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)
  // What the research tab reads (ResearchViews.cpp).
  Q_PROPERTY(bool researching READ researching NOTIFY producerChanged)
  Q_PROPERTY(bool hosted READ hosted NOTIFY producerChanged)
  Q_PROPERTY(bool free READ isFree NOTIFY producerChanged)
  Q_PROPERTY(QStringList ideas READ ideas NOTIFY ideasChanged)
  Q_PROPERTY(QString strip READ strip NOTIFY producerChanged)
  Q_PROPERTY(bool hasFindings READ hasFindings NOTIFY researchChanged)
  Q_PROPERTY(QString tag READ tag NOTIFY researchChanged)
  Q_PROPERTY(QString angle READ angle NOTIFY researchChanged)
  Q_PROPERTY(QString why READ why NOTIFY researchChanged)
  Q_PROPERTY(QVariantList findings READ findings NOTIFY researchChanged)
  Q_PROPERTY(QVariantList conflicts READ conflicts NOTIFY researchChanged)
  Q_PROPERTY(QVariantList questions READ questions NOTIFY researchChanged)
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
  Q_PROPERTY(QString noteKinds READ noteKinds CONSTANT)
 public:
  // Opens an address with the desktop's handler; the studio's own is QDesktopServices'.
  using Opener = std::function<void(const QUrl&)>;

  ResearchData(std::shared_ptr<OpenEpisode> episode, StudioSetup* setup, ProducerData* producer,
               QObject* parent = nullptr);
  ~ResearchData() override;

  const std::shared_ptr<OpenEpisode>& episode() const { return episode_; }
  StudioSetup* setup() const;
  // None when the model was made without one, or the Producer went away.
  ProducerData* producer() const;
  const QString& problem() const { return problem_; }
  // True without a Producer, or when its brain in use is not the on-device model.
  bool searches() const;
  // The finding numbers the plan cites that a finding bears.
  std::set<std::int64_t> used() const;
  // Called after a script turn changed the rundown.
  void setWritten(std::function<void()> written) { written_ = std::move(written); }
  void setOpener(Opener opener) { opener_ = std::move(opener); }

  // Notes chosen on the tab are kept with the episode at once: copied into its package and named
  // in its research brief, one undo step, so that they stay after a restart; a note taken off
  // the request is taken off the brief (its file stays, for the undo). A problem when the files
  // can't be copied.
  void addFiles(const QList<QUrl>& files) override;
  void removeFile(int index) override;

  // The research turn: the request's files kept as notes, the record stored as one step, then
  // the Producer's research job; a problem when the files can't be copied or the turn leaves no
  // research. Nothing without a Producer, while one works, on the on-device model or for a blank
  // topic.
  QCoro::Task<> start();
  // Digging deeper into the findings (a note instead on the on-device model, and when the turn
  // changed nothing).
  QCoro::Task<> dig();
  // The plan written from the research (a note when the turn changed no part, else `written`).
  QCoro::Task<> writeScript();
  // Opens a finding's source: its note when that is "notes/" and one name of a regular file
  // inside the package (reached beneath the package, no link followed), else its address when it
  // is http or https; nothing otherwise. True when something was opened.
  bool open(const VezuveVor::Finding& finding);

  // The views' side (ResearchViews.cpp).
  // The Producer runs this episode's research job.
  bool researching() const;
  bool hosted() const;
  // No turn runs (always without a Producer): the form may start and the bar may act.
  bool isFree() const;
  QStringList ideas() const;
  // The working strip's text while this episode's dig or script job runs, else empty.
  QString strip() const;
  // The episode has research that is not blank.
  bool hasFindings() const;
  // "12 read · 3 used".
  QString tag() const;
  QString angle() const;
  QString why() const;
  // The findings in their stored order: number, title, outlet, year, quote, kind (its label),
  // used, opens (whether the card opens anything).
  QVariantList findings() const;
  QVariantList conflicts() const;
  QVariantList questions() const;
  static QVariantMap texts();
  static QString noteKinds();
  static QString kindLabel(VezuveVor::Finding::Kind kind);
  Q_INVOKABLE bool openFinding(int number);
  Q_INVOKABLE void begin();
  Q_INVOKABLE void digDeeper();
  Q_INVOKABLE void writeTheScript();

 Q_SIGNALS:
  // The Producer's brain or its work changed.
  void producerChanged();
  void problemChanged();
  // The episode's research or the plan's citations may have changed.
  void researchChanged();
  void ideasChanged();

 private:
  void setProblem(QString problem);
  void say(int kind);
  // Stores the request's kept notes in the episode's research brief, as one step.
  void keep(const ResearchAsk& next);
  // The kept notes follow the episode's brief (an undo, the agent's own edits).
  void followBrief();

  std::shared_ptr<OpenEpisode> episode_;
  QPointer<StudioSetup> setup_;
  QPointer<ProducerData> producer_;
  QString problem_;
  std::function<void()> written_;
  Opener opener_;
  // The files kept from while the tab showed; choosing one again adds nothing.
  QSet<QUrl> keptFrom_;
};

}  // namespace Corvane
