#pragma once

#include "PlanOutlineRows.hpp"
#include "PlanTab.hpp"
#include "PromptMode.hpp"
#include "Rehearsal.hpp"
#include "ResearchData.hpp"

#include "VezuveVor/base/EntityID.hpp"
#include "VezuveVor/document/Rundown.hpp"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <string>
#include <unordered_map>
#include <vector>

namespace Corvane {

class AppRouter;
class Desk;
class OpenEpisode;
class ProducerData;
class StudioSetup;

// The plan stage's model over the open episode: its parts with their names, purposes, talking
// points and scripts, edited as undoable "Plan" steps, the board shown, the part selected and
// what the prompter shows of it. Typing goes into a draft of the selected part that is stored
// 0.6 s after the last edit, so a burst of typing is one undo step; nothing typed is lost: a
// refused edit keeps the draft, and a pending draft is stored at once when the episode closes,
// when the studio quits and before a written script replaces it. The coach (PlanCoach.cpp)
// rewrites the script with the Producer and rehearses a part. Main thread.
class PlanData : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the episode screen")
  // What the views read (PlanViews.cpp). Boards: 0 research, 1 script; modes: 0 points, 1 script.
  Q_PROPERTY(int tab READ tabIndex WRITE setTabIndex NOTIFY tabChanged)
  Q_PROPERTY(int mode READ modeIndex WRITE setModeIndex NOTIFY modeChanged)
  Q_PROPERTY(QString selectedId READ selectedId NOTIFY selectedChanged)
  Q_PROPERTY(QVariantList outline READ outline NOTIFY planChanged)
  // The outline as a list model that redraws only the rows that changed.
  Q_PROPERTY(QAbstractListModel* outlineRows READ outlineRows CONSTANT)
  Q_PROPERTY(QString readAloudText READ readAloudText NOTIFY planChanged)
  Q_PROPERTY(QVariantMap page READ page NOTIFY planChanged)
  Q_PROPERTY(bool canRewrite READ canRewrite NOTIFY coachChanged)
  Q_PROPERTY(int rehearsalPhase READ rehearsalPhase NOTIFY coachChanged)
  Q_PROPERTY(bool rewriting READ rewriting NOTIFY coachChanged)
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
 public:
  using Part = VezuveVor::Part;
  using EntityID = VezuveVor::EntityID;
  // Calls the function once after the delay, on the main thread; the studio's own waits on a
  // timer of the model's, tests on a clock of their own.
  using Wait = std::function<void(std::chrono::milliseconds, std::function<void()>)>;
  static constexpr std::chrono::milliseconds delay{600};
  // Frames a word of script takes to say, at 150 words a minute.
  static constexpr std::int64_t wordFrames = 60 * 48'000 / 150;

  PlanData(std::shared_ptr<OpenEpisode> episode, std::optional<EntityID> selected, StudioSetup* setup,
           ProducerData* producer, std::unique_ptr<Rehearsal> rehearsal, QObject* parent = nullptr);
  // A draft still waiting is stored.
  ~PlanData() override;

  const std::shared_ptr<OpenEpisode>& episode() const { return episode_; }
  ResearchData* research() const { return research_.get(); }
  Rehearsal* rehearsal() const { return rehearsal_.get(); }
  const std::optional<EntityID>& rehearsing() const { return rehearsing_; }
  // The studio quits: a draft waiting then is stored through one of the desk's endings.
  void setDesk(Desk* desk);
  void setWait(Wait wait) { wait_ = std::move(wait); }

  PlanTab tab() const { return tab_; }
  void setTab(PlanTab tab);
  PromptMode mode() const { return mode_; }
  void setMode(PromptMode mode);
  const EntityID& selected() const { return selected_; }
  // Moves the selection without storing the draft (select() stores it).
  void setSelected(EntityID id);
  const std::optional<Part>& draft() const { return draft_; }
  const Part& blank() const { return blank_; }
  // Whether a delayed store is waiting.
  bool writing() const { return writing_.has_value(); }

  // Reading, as the user sees the plan: with the draft in place of its part, and the placeholder
  // while the rundown has none.
  Part part() const;
  std::vector<Part> parts() const;
  std::optional<Part> next() const;
  // The selected part's id when that part is stored.
  std::optional<EntityID> recordable() const;
  std::int64_t recorded(const Part& part) const;
  // The part's length: what was recorded for it, else its script read aloud.
  std::int64_t length(const Part& part) const;
  // All scripts read aloud.
  std::int64_t readAloud() const;

  // Editing the selected part.
  void select(const EntityID& id);
  void rename(const std::string& title);
  void describe(const std::string& note);
  void write(const std::string& script);
  void setPoint(const EntityID& point, const std::string& text);
  void setDetail(const EntityID& point, const std::string& detail);
  EntityID addPoint();
  void removePoint(const EntityID& point);
  EntityID newPart();
  // Stores the draft as one "Plan" step (tidy: without its empty points); a refused store keeps it.
  void commit(bool tidy);
  // Stores a waiting draft at once; nothing when none waits.
  void flush();

  // The coach (PlanCoach.cpp).
  bool isFree() const;
  bool canRewrite() const;
  QCoro::Task<> rewrite();
  QCoro::Task<> rehearse();
  QCoro::Task<> rehearsed();
  // The language dictation listens for in a part: the one its words are in, else the locale's,
  // else English.
  static std::string language(const Part& part);

  // The views' side (PlanViews.cpp).
  int tabIndex() const { return int(tab_); }
  void setTabIndex(int tab);
  int modeIndex() const { return int(mode_); }
  void setModeIndex(int mode);
  QString selectedId() const { return QString::fromStdString(selected_.value); }
  // The outline's rows: id, number, title (the name, or "Part N"), titled, note, length (empty
  // for none), recorded, selected.
  QVariantList outline() const;
  PlanOutlineRows* outlineRows() const { return outlineRows_.get(); }
  // The read-aloud total ("About 3 min"), empty while no script has a word.
  QString readAloudText() const;
  // The part page: id, title, note, script, pointIds (in order), points (by id: id, text,
  // detail), length (empty for none),
  // and the next part's id, title and length (an empty id without one).
  QVariantMap page() const;
  int rehearsalPhase() const { return int(rehearsal_->phase()); }
  // The Producer rewrites this episode's plan.
  bool rewriting() const;
  static QVariantMap texts();
  Q_INVOKABLE void selectPart(const QString& id);
  Q_INVOKABLE void setTitle(const QString& title);
  Q_INVOKABLE void setNote(const QString& note);
  Q_INVOKABLE void setScript(const QString& script);
  Q_INVOKABLE void setPointText(const QString& point, const QString& text);
  Q_INVOKABLE void setPointDetail(const QString& point, const QString& detail);
  Q_INVOKABLE QString addPointId();
  Q_INVOKABLE void removePointId(const QString& point);
  Q_INVOKABLE QString newPartId();
  Q_INVOKABLE void store(bool tidy) { commit(tidy); }
  Q_INVOKABLE void startRewrite();
  Q_INVOKABLE void startRehearsal();
  Q_INVOKABLE void endRehearsal();
  // "Record this": the part stored tidily, then its id for the record stage (empty for the
  // placeholder).
  Q_INVOKABLE QString recordThis();
  // The script board went: the part is stored tidily and a rehearsal cancelled.
  Q_INVOKABLE void leave();
  // The screen shows: it takes the router's requests for a board (now and whenever one comes)
  // and keeps the desk's board in step; it went: it takes no more requests.
  Q_INVOKABLE void appear(QObject* router, QObject* desk);
  Q_INVOKABLE void disappear();
  // The research form's way to the settings, where the brain is chosen.
  Q_INVOKABLE void openSettings();
  Q_INVOKABLE QObject* researchModel() const { return research_.get(); }

 Q_SIGNALS:
  void tabChanged();
  void modeChanged();
  void selectedChanged();
  // The parts as the user sees them changed: the draft or the stored plan.
  void planChanged();
  // What the coach can do changed: the Producer's work or brain, or the rehearsal's phase.
  void coachChanged();

 private:
  const VezuveVor::Rundown& rundown() const;
  void setDraft(std::optional<Part> draft);
  // The edit on a copy of the part shown, kept as the draft, stored after the delay.
  void change(const std::function<void(Part&)>& edit);
  void showScript();
  // The mode the part asks for: script for a script-only part, points for one with points.
  std::optional<PromptMode> modeFor(const Part& part) const;
  ProducerData* producer() const;
  // The parts as parts() gives them, without copying: the stored ones with the draft in place of
  // its part, or the draft or placeholder alone.
  std::vector<const Part*> shown() const;
  // The part shown, as part() gives it, without copying.
  const Part& shownPart() const;
  // Where in the list the part after the selected one is.
  std::optional<std::size_t> nextAt(const std::vector<const Part*>& list) const;
  // A part's script words, counted again only when its script changed.
  std::int64_t scriptWords(const Part& part) const;
  // While the screen shows, the desk's board is the plan's.
  void mirrorTab();

  std::shared_ptr<OpenEpisode> episode_;
  std::unique_ptr<ResearchData> research_;
  std::unique_ptr<Rehearsal> rehearsal_;
  std::unique_ptr<PlanOutlineRows> outlineRows_ = std::make_unique<PlanOutlineRows>();
  std::optional<EntityID> rehearsing_;
  PlanTab tab_ = PlanTab::script;
  PromptMode mode_ = PromptMode::points;
  EntityID selected_;
  std::optional<Part> draft_;
  Part blank_;
  // The waiting store, by the number of the edit that asked for it; a later edit or a store
  // makes an earlier wait find nothing to do.
  std::optional<std::uint64_t> writing_;
  std::uint64_t edits_ = 0;
  Wait wait_;
  QPointer<Desk> desk_;
  QPointer<AppRouter> router_;
  QMetaObject::Connection wanted_;
  // By part id: the script last counted and its words.
  mutable std::unordered_map<std::string, std::pair<std::string, std::optional<std::int64_t>>> words_;
};

}  // namespace Corvane
