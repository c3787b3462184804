#pragma once

#include "Change.hpp"
#include "TranscriptPage.hpp"

#include "VezuveVor/base/EntityID.hpp"
#include "VezuveVor/document/Edit.hpp"
#include "VezuveVor/document/Mark.hpp"
#include "VezuveVor/document/Take.hpp"
#include "VezuveVor/time/Cut.hpp"
#include "VezuveVor/words/Cleanup.hpp"
#include "VezuveVor/words/Spoken.hpp"
#include "VezuveVor/words/SpokenWord.hpp"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace Corvane {

class OpenEpisode;

// The transcript editor's model of one open episode: the words and cleanup marks read once per
// change of the episode, the versioned page the pane shows, the reader's filter, the switch for
// cut material and the selection of pieces, and the edits made from them. It changes the episode
// only through the `commit` hook its owner sets, so every change is one undo step. Derived views
// are cached behind equality keys of their inputs; the page version grows only when a rebuild
// gives a different page, and a selection made on an older version reads as empty. Main thread.
class TranscriptData : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the edit stage")
  Q_PROPERTY(int pageVersion READ pageVersion NOTIFY pageChanged)
  Q_PROPERTY(QString filter READ filterName WRITE setFilterName NOTIFY filterChanged)
  Q_PROPERTY(bool showCuts READ showCuts WRITE setShowCuts NOTIFY showCutsChanged)
  Q_PROPERTY(bool hasWords READ hasWords NOTIFY pageChanged)
  Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectionChanged)
  Q_PROPERTY(bool selectionIsCut READ selectionIsCut NOTIFY selectionChanged)
  Q_PROPERTY(QString quote READ quote NOTIFY selectionChanged)
  Q_PROPERTY(QString quotation READ quotation NOTIFY selectionChanged)
  Q_PROPERTY(QString lengthText READ lengthText NOTIFY selectionChanged)
  Q_PROPERTY(int pendingCount READ pendingCount NOTIFY marksChanged)
  Q_PROPERTY(int appliedCount READ appliedCount NOTIFY marksChanged)
  Q_PROPERTY(QString marksHeading READ marksHeading NOTIFY marksChanged)
  Q_PROPERTY(QVariantList chips READ chips NOTIFY chipsChanged)
  Q_PROPERTY(QString banner READ banner NOTIFY filterChanged)
 public:
  using Kind = VezuveVor::Cleanup::Kind;
  using Commit = std::function<bool(const VezuveVor::Edit&, Change)>;
  using AddSound = std::function<void(const VezuveVor::SpokenWord&, const QString&)>;
  using Seek = std::function<void(std::int64_t)>;
  using ReRecord = std::function<void(const VezuveVor::Cut&, const QString&, const VezuveVor::SpokenWord&)>;
  using OpenClip = std::function<void(const VezuveVor::EntityID&)>;

  // A half-open range of piece positions, counted over all paragraphs of the page in order.
  struct Range {
    std::size_t lower = 0;
    std::size_t upper = 0;
    bool operator==(const Range&) const = default;
  };
  struct Redo {
    VezuveVor::Cut cut;
    VezuveVor::SpokenWord word;
    bool operator==(const Redo&) const = default;
  };

  explicit TranscriptData(std::shared_ptr<OpenEpisode> episode, QObject* parent = nullptr);
  ~TranscriptData() override;

  // The owner's hooks; until set, commit answers false and the others do nothing.
  void setCommit(Commit commit) { commit_ = std::move(commit); }
  void setAddSound(AddSound addSound) { addSound_ = std::move(addSound); }
  void setSeek(Seek seek) { seek_ = std::move(seek); }
  void setReRecord(ReRecord reRecord) { reRecord_ = std::move(reRecord); }
  void setOpenClip(OpenClip open) { openClip_ = std::move(open); }
  const OpenClip& openClip() const { return openClip_; }

  const std::shared_ptr<OpenEpisode>& episode() const { return episode_; }
  // The page and its version.
  std::pair<const TranscriptPage&, std::int64_t> page() const;
  int pageVersion() const { return int(page().second); }
  bool hasWords() const { return !page().first.paragraphs.empty(); }
  const VezuveVor::Spoken& spoken() const { return current().spoken; }
  const VezuveVor::Cleanup& cleanup() const { return current().cleanup; }

  // Every write, even of the value held, clears the selection.
  const std::optional<Kind>& filter() const { return filter_; }
  void setFilter(std::optional<Kind> filter);
  bool showCuts() const { return showCuts_; }
  void setShowCuts(bool show);
  QString filterName() const;
  void setFilterName(const QString& name);
  // Chooses the filter's kind, or clears it when that kind is already chosen.
  Q_INVOKABLE void toggleFilter(const QString& name);

  // Chooses pieces (none clears) and moves the playhead to the first chosen word.
  void select(std::optional<Range> pieces);
  // The chosen pieces while they were chosen on the page on show.
  std::optional<Range> selection() const;
  bool hasSelection() const { return !selectedPieces().empty(); }
  std::int64_t selectionLength() const;
  bool selectionIsCut() const;
  QString quote() const;
  // The quote in typographic quotation marks, as the selection bar shows it.
  QString quotation() const;
  // The selection's length as the selection bar writes it.
  QString lengthText() const;
  std::optional<Redo> redo() const;

  Q_INVOKABLE void cutSelection();
  Q_INVOKABLE void removeMarked();
  Q_INVOKABLE void restoreMarked();
  std::optional<VezuveVor::EntityID> makeClip();

  // The selection bar's actions: a clip opened when one is made, the chosen phrase re-recorded
  // (the selection cleared first), a sound placed before the first chosen word.
  Q_INVOKABLE void makeClipAndOpen();
  Q_INVOKABLE void reRecordSelection();
  Q_INVOKABLE void addSoundHere();
  Q_INVOKABLE void clearSelection() { select(std::nullopt); }

  std::vector<VezuveVor::Cut> pendingCuts() const;
  std::vector<VezuveVor::Cut> appliedCuts() const;
  int pendingCount() const { return int(pendingCuts().size()); }
  int appliedCount() const { return int(appliedCuts().size()); }

  // The marks bar: its heading, one chip per offered kind and the banner of the filter.
  QString marksHeading() const;
  QVariantList chips() const;
  QString banner() const;
  // The chip text of a kind with its count: "3 retakes".
  static QString chipLabel(Kind kind, std::int64_t count);

  // The labels of sounds pinned at words, by word index.
  TranscriptPage::Placed placed(const VezuveVor::Spoken& spoken) const;

 Q_SIGNALS:
  void pageChanged();
  void filterChanged();
  void showCutsChanged();
  void selectionChanged();
  void marksChanged();
  void chipsChanged();

 private:
  struct ReadingKey {
    std::int64_t transcripts = 0;
    std::vector<VezuveVor::Take> takes;
    std::vector<VezuveVor::Track> tracks;
    std::vector<VezuveVor::Mark> marks;
    VezuveVor::VoiceActivity activity;  // long pauses are marked only where it hears nobody
    bool operator==(const ReadingKey&) const = default;
  };
  struct Reading {
    ReadingKey key;
    VezuveVor::Spoken spoken;
    VezuveVor::Cleanup cleanup;
  };
  struct PageKey {
    ReadingKey reading;
    std::vector<VezuveVor::Cut> cuts;
    TranscriptPage::Placed placed;
    std::optional<Kind> filter;
    bool showCuts = true;
    bool operator==(const PageKey&) const = default;
  };
  struct Paged {
    PageKey key;
    TranscriptPage page;
    std::int64_t version = 0;
  };
  struct Chosen {
    Range pieces;
    std::int64_t page = 0;
  };
  // What the views show, kept to tell which notifications a change of the episode needs.
  struct Shown {
    std::int64_t version = -1;
    int pending = -1;
    int applied = -1;
    QVariantList chips;
    bool selected = false;
  };

  const Reading& current() const;
  std::vector<const TranscriptPage::Piece*> selectedPieces() const;
  std::vector<std::size_t> selectedWords() const;
  void setChosen(std::optional<Chosen> chosen);
  // After a change of the episode or its transcripts: notifies what it changed.
  void refresh();

  std::shared_ptr<OpenEpisode> episode_;
  Commit commit_;
  AddSound addSound_;
  Seek seek_;
  ReRecord reRecord_;
  OpenClip openClip_;
  std::optional<Kind> filter_;
  bool showCuts_ = true;
  std::optional<Chosen> chosen_;
  mutable std::optional<Reading> reading_;
  mutable std::optional<Paged> paged_;
  Shown shown_;
};

}  // namespace Corvane
