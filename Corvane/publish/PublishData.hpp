#pragma once

#include "ClipRender.hpp"
#include "HostFiles.hpp"
#include "ReleaseTime.hpp"
#include "StudioSetup.hpp"

#include "VezuveVor/document/Release.hpp"
#include "VezuveVor/document/Take.hpp"
#include "VezuveVor/words/MomentWords.hpp"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace Corvane {

class Desk;
class OpenEpisode;

// The publish stage's model over the open episode: the release folder for podcast hosts and its
// state while it is made, the checks before release, the release settings (the episode video's
// look and the explicit flag, each change one undo step), a 20-second preview of the episode
// video on the episode's player, and the clip videos already rendered. Main thread only; the
// files are made off it.
class PublishData : public QObject {
  Q_OBJECT
 public:
  enum class Kind { making, made, failed, ready };
  struct State {
    Kind kind = Kind::ready;
    QString folder;   // for made
    double done = 0;  // for making, 0 to 1
    QString failure;  // for failed: why, as the user reads it
    friend bool operator==(const State&, const State&) = default;
  };
  // One row of the checks before release; `toggles` for the row whose click flips the explicit flag.
  struct Check {
    QString title;
    QString detail;
    bool ok = false;
    bool toggles = false;
    friend bool operator==(const Check&, const Check&) = default;
  };
  struct Chapter {
    int number = 0;  // from 1
    QString title;
    friend bool operator==(const Chapter&, const Chapter&) = default;
  };
  using Reveal = std::function<void(const QUrl&)>;
  using Opener = std::function<void(const QUrl&)>;
  // What the preview plays on: the episode's player, or a fake in tests.
  struct Playhead {
    std::function<std::int64_t()> length;
    std::function<std::int64_t()> position;
    std::function<bool()> isPlaying;
    std::function<void(std::int64_t)> seek;
    std::function<void()> play;
    std::function<void()> pause;
  };

  static constexpr std::int64_t previewLength = 960'000;  // 20 seconds

  // Without a state, `ready`, or `made` with the release folder when it is current.
  PublishData(std::shared_ptr<OpenEpisode> episode, StudioSetup* setup, std::optional<std::int64_t> number,
              QString exports, QString movies, std::optional<State> state = std::nullopt, Reveal reveal = {},
              QObject* parent = nullptr);
  ~PublishData() override;

  const std::shared_ptr<OpenEpisode>& episode() const { return episode_; }
  StudioSetup* setup() const { return setup_; }
  std::optional<std::int64_t> number() const { return number_; }
  const QString& exports() const { return exports_; }
  const QString& movies() const { return movies_; }
  // The desk that runs the export's ending at quit (cancel, then wait).
  void setDesk(Desk* desk);
  void setSteps(HostFiles::Steps steps) { steps_ = std::move(steps); }
  void setPlayhead(Playhead playhead) { playhead_ = std::move(playhead); }
  void setOpener(Opener opener) { opener_ = std::move(opener); }
  // How often the preview follows the player, in ms.
  void setTick(int ms) { previewTimer_.setInterval(ms); }

  const State& state() const { return state_; }
  bool picking() const { return picking_; }
  void setPicking(bool picking);
  const QString& typed() const { return typed_; }
  void setTyped(const QString& typed);
  bool shownInFinder() const { return shownInFinder_; }
  bool previewing() const { return previewing_; }
  std::int64_t previewAt() const { return previewAt_; }

  // The exports folder, then the show's and the episode's folders by their file-safe names.
  QString folder() const;
  // How the episode video, the covers of the release files and the posts look.
  ClipRender::Look look() const;
  // The timed words of the whole episode; none without a transcript.
  const std::optional<VezuveVor::MomentWords>& words() const;
  std::vector<Check> checks() const;
  bool usesGeneratedArt() const;
  // The clips rendered into the episode's movie folder, counted by their numbers.
  int clipsReady() const;
  // The preview's start on the edited time line, and the caption line and chapter shown.
  std::int64_t previewStart() const;
  std::optional<QString> previewLine() const;
  std::optional<Chapter> previewChapter() const;

  // Makes the release folder (ignored while making); the folder is revealed once made.
  void exportFiles();
  // A report of the fraction done; kept when it moves 1 % or reaches 1, and only while making.
  void progressed(double fraction);
  // Shows the made folder in the file manager.
  void showInFinder();
  // Opens the podcast host's site for creators.
  void openHostSite();
  // The release time: absent for now, else rounded to the second; closes the release choices.
  void choose(std::optional<ReleaseTime::Moment> at);
  // Chooses the first future time read from `typed` and empties it; false (nothing changed)
  // when it names none.
  bool chooseTyped(ReleaseTime::Moment now, const ReleaseTime::Zone& zone = {});
  void chooseLook(VezuveVor::Release::Look look);
  void toggleExplicit();
  void startPreview();
  void stopPreview();
  // Stops a running export and waits until it has ended (the desk's ending does this at quit).
  QCoro::Task<> cancelExport();

  // True when the document's modification time can be read and the folder holds files (hidden
  // ones aside), every one modified at or after it; a file whose time can't be read is older.
  static bool isCurrent(const QString& folder, const QString& document);
  // The source of the files as the episode is now.
  HostFiles::Source source() const;

 Q_SIGNALS:
  void stateChanged();
  void pickingChanged();
  void typedChanged();
  void shownInFinderChanged();
  void previewingChanged();
  void previewAtChanged();
  // An export has ended, however it ended.
  void exportEnded();

 private:
  // The episode's title, "Untitled episode" when blank; what the look, the folders and the cover check use.
  QString title() const;
  void setState(State state);
  void setShownInFinder(bool shown);
  void setPreviewing(bool previewing);
  void setPreviewAt(std::int64_t at);
  void follow();
  QCoro::Task<> running(HostFiles::Source source, QString target, std::uint64_t run);
  std::optional<QImage> image(const std::optional<std::string>& path,
                              std::optional<std::pair<std::string, std::optional<QImage>>>& cache) const;
  void apply(const VezuveVor::Release& release);

  struct Key {
    std::int64_t transcripts = -1;
    std::vector<VezuveVor::Take> takes;
    std::vector<VezuveVor::Cut> cuts;
    friend bool operator==(const Key&, const Key&) = default;
  };

  std::shared_ptr<OpenEpisode> episode_;
  QPointer<StudioSetup> setup_;
  std::optional<std::int64_t> number_;
  QString exports_;
  QString movies_;
  State state_;
  bool picking_ = false;
  QString typed_;
  bool shownInFinder_ = false;
  bool previewing_ = false;
  std::int64_t previewAt_ = 0;
  std::int64_t previewFrom_ = 0;
  std::int64_t previewEnd_ = 0;
  Reveal reveal_;
  Opener opener_;
  QPointer<Desk> desk_;
  HostFiles::Steps steps_;
  Playhead playhead_;
  QTimer previewTimer_;
  std::shared_ptr<std::stop_source> stop_;
  bool running_ = false;
  std::uint64_t runs_ = 0;
  mutable std::optional<std::pair<Key, std::optional<VezuveVor::MomentWords>>> read_;
  mutable std::optional<std::pair<std::string, std::optional<QImage>>> photoRead_;
  mutable std::optional<std::pair<std::string, std::optional<QImage>>> artworkRead_;
};

}  // namespace Corvane
