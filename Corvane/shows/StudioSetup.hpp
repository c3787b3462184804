#pragma once

#include "Brand.hpp"
#include "LibraryMusicFile.hpp"
#include "LibraryStart.hpp"
#include "ShowStore.hpp"
#include "VezuveVor/document/Research.hpp"
#include "VezuveVor/mix/SoundCheck.hpp"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <expected>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace Corvane {

class SoundLibrary;

// The show store: the user's shows with who is on them, their episodes, brand kits and ideas,
// which show is current, and the last sound check. The shows live in "Shows.json" in the
// library folder, written whole after every change; the sound check in the user settings
// under "setup.soundCheck". A damaged shows file is never saved over: it is kept aside under a
// dated name and the user is told once. Where the library folder can be neither opened nor made
// no show can be kept (`opens()` is false) until the store moves to another folder. Main thread.
class StudioSetup : public ShowStore {
  Q_OBJECT
  Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)
 public:
  enum class People { solo, cohost, guests };

  struct Show {
    QString id;  // a random UUID, upper case
    QString name;
    People people = People::solo;
    QStringList episodes;  // package folder names, in claiming order
    Brand brand;
    QStringList ideas;  // newest first, at most five after an offer

    // One or two capital letters for the show's badge.
    QString initials() const;
    friend bool operator==(const Show&, const Show&) = default;
  };

  // One brand step; its kind (`BrandChange`) names its Undo and Redo in the Edit menu.
  struct BrandStep {
    QUuid id;
    QString show;
    BrandChange name;
    Brand before;
    Brand after;
    friend bool operator==(const BrandStep&, const BrandStep&) = default;
  };
  enum class BrandMusicError { unreadable, notKept };

  // Loads the store from the library folder's "Shows.json" and the sound check from `defaults`.
  StudioSetup(QString folder, QSettings* defaults, QObject* parent = nullptr);

  // The library folder the shows file lies in, and whether it can be opened or made.
  const QString& folder() const { return folder_; }
  bool opens() const { return opens_; }
  // Moves the store to another library folder that can be opened or made, loading the shows
  // kept there (none in a new one), and remembers the folder in `defaults` for the next start.
  // False, changing nothing, for a folder that cannot be used.
  bool moveTo(const QString& folder);

  const QList<Show>& shows() const { return shows_; }
  const std::optional<QString>& current() const { return current_; }
  const std::optional<VezuveVor::SoundCheck>& soundCheck() const { return soundCheck_; }
  const QList<BrandStep>& brandDone() const { return brandDone_; }
  const QList<BrandStep>& brandUndone() const { return brandUndone_; }
  const QString& file() const { return file_; }
  // What the user should know: a damaged shows file kept aside, or a save that failed.
  const QString& problem() const { return problem_; }

  // The show whose id is current, else the first show, else none.
  std::optional<Show> show() const;
  // How a new episode of the current show starts (no title, no music yet).
  LibraryStart start() const;
  // Whether the episode (its package folder name) belongs to the show: listed by it, or listed
  // by no show while the show is the first.
  bool holds(const QString& episode, const Show& show) const;

  void claim(const QString& episode);
  void use(const QString& idea);
  void offer(const QStringList& ideas);
  void add(const QString& name, People people);
  void switchTo(const QString& id);
  void keep(const VezuveVor::SoundCheck& check);

  // Brand steps: applies the edit to the current show's brand as one undoable step; false when
  // there is no show or the edit changes nothing.
  bool change(BrandChange kind, const std::function<void(Brand&)>& edit);
  // The same for the show with that id, which need not be the current one.
  bool change(BrandChange kind, const std::function<void(Brand&)>& edit, const QString& show);
  void undoBrand() override;
  void redoBrand() override;
  // The id of the step Undo would take back, and whether a step is still on the undo list.
  std::optional<QUuid> brandUndoStep() const;
  bool holdsBrand(const QUuid& step) const;
  std::optional<BrandChange> undoBrandChange() const override;
  std::optional<BrandChange> redoBrandChange() const override;
  bool hasShows() const override { return !shows_.isEmpty(); }
  // The brand of the show that holds the episode, or the standard brand.
  Brand brand(const QString& episode) const;
  // The format a research of a new episode of the current show starts with, or of the show that
  // holds the episode: who is on the show (a co-host, guests), solo without a show.
  VezuveVor::Brief::Format researchFormat() const;
  VezuveVor::Brief::Format researchFormat(const QString& episode) const;
  // "Show music" beside "Shows.json": the user's own brand music, laid out like a package.
  QString musicFolder() const;
  // The show's folder in ".research" beside "Shows.json": the new-episode page's research request
  // and its notes, kept until an episode is made from them.
  QString researchFolder(const QString& show) const;
  // Keeps a copy of a chosen audio file in the show music folder; changes no brand.
  QCoro::Task<std::expected<Brand::Music, BrandMusicError>> keep(QString own);
  // The audio file behind a music choice; none for a starter sound the library doesn't hold yet.
  std::optional<LibraryMusicFile> file(const Brand::Music& music, const SoundLibrary* library) const;

  static QString rawValue(People people);
  static std::optional<People> people(const QString& raw);

 Q_SIGNALS:
  void soundCheckChanged();
  void problemChanged();
  // The store moved to another library folder.
  void folderChanged();

 private:
  Show* currentShow();
  // Takes the folder and the shows kept in it; tells nobody.
  void open(QString folder);
  void set(const Brand& brand, const QString& show);
  void save();
  void setProblem(QString problem);

  QString folder_;
  QString file_;
  QPointer<QSettings> defaults_;
  QList<Show> shows_;
  std::optional<QString> current_;
  std::optional<VezuveVor::SoundCheck> soundCheck_;
  QList<BrandStep> brandDone_;
  QList<BrandStep> brandUndone_;
  QString problem_;
  bool opens_ = false;
  bool damaged_ = false;  // the file on disk did not load and is not yet kept aside
};

}  // namespace Corvane
