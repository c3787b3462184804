#pragma once

#include "ClipRender.hpp"
#include "HostFiles.hpp"
#include "PublishSocial.hpp"
#include "ReleaseTime.hpp"
#include "Reveal.hpp"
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
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stop_token>
#include <vector>

namespace Corvane {

class AppRouter;
class Desk;
class OpenEpisode;

// The publish stage's model over the open episode: the release folder for podcast hosts and its
// state while it is made, the checks before release, the release settings (the episode video's
// look and the explicit flag, each change one undo step), a 20-second preview of the episode
// video on the episode's player, and the clip videos already rendered. Main thread only; the
// files are made off it.
class PublishData : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The episode screen makes the publish stage's model.")
  // What the screen shows, every text and enabled state worked out here (PublishDataViews).
  Q_PROPERTY(QVariantMap head READ headView NOTIFY shownChanged)
  Q_PROPERTY(QVariantList choices READ choicesView NOTIFY shownChanged)
  Q_PROPERTY(QVariantMap page READ pageView NOTIFY shownChanged)
  Q_PROPERTY(QVariantList destinations READ destinationsView NOTIFY shownChanged)
  Q_PROPERTY(QVariantMap audience READ audienceView NOTIFY shownChanged)
  Q_PROPERTY(QVariantMap hostFiles READ hostFilesView NOTIFY shownChanged)
  Q_PROPERTY(QVariantList checkRows READ checksView NOTIFY shownChanged)
  Q_PROPERTY(QVariantMap videoCard READ videoCardView NOTIFY shownChanged)
  Q_PROPERTY(QString typed READ typed WRITE setTyped NOTIFY typedChanged)
  Q_PROPERTY(bool picking READ picking WRITE setPicking NOTIFY pickingChanged)
  Q_PROPERTY(bool previewing READ previewing NOTIFY previewingChanged)
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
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
  using Reveal = std::function<void(const QUrl&, Corvane::Reveal::Done)>;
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
  // The episode's number as the library now has it: the facts line, the release folder and the
  // files follow; a stage not making files shows what the folder of the new number holds.
  void setNumber(std::optional<std::int64_t> number);
  const QString& exports() const { return exports_; }
  const QString& movies() const { return movies_; }
  // The desk that runs the export's ending at quit (cancel, then wait).
  void setDesk(Desk* desk);
  void setSteps(HostFiles::Steps steps) { steps_ = std::move(steps); }
  void setPlayhead(Playhead playhead) { playhead_ = std::move(playhead); }
  void setOpener(Opener opener) { opener_ = std::move(opener); }
  // Whether a brain is ready for the Producer to write chapters on Package; none without it.
  void setWriter(std::function<bool()> ready) { writer_ = std::move(ready); }
  // How often the preview follows the player, in ms.
  void setTick(int ms) { previewTimer_.setInterval(ms); }
  // Where the screen's banners and rows lead (the posting plan, the settings).
  void setRouter(AppRouter* router);
  // The moment the screen's release times are offered and read against, and their calendar.
  using Clock = std::function<ReleaseTime::Moment()>;
  void setClock(Clock clock, ReleaseTime::Zone zone = {});
  // What a refused typed time sounds like (the studio's alert by default).
  void setBeep(std::function<void()> beep) { beep_ = std::move(beep); }

  const State& state() const { return state_; }
  bool picking() const { return picking_; }
  void setPicking(bool picking);
  const QString& typed() const { return typed_; }
  void setTyped(const QString& typed);
  bool shownInFileManager() const { return shownInFileManager_ == Corvane::Reveal::Shown::opened; }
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
  void showInFileManager();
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

  // The screen's views: the head (cover, title, facts line, release time, primary action), the
  // offered release times, the banners and notes, the destinations, the TikTok audience bar, the
  // host files card, the checks and the episode video card.
  QVariantMap headView() const;
  QVariantList choicesView() const;
  QVariantMap pageView() const;
  QVariantList destinationsView() const;
  QVariantMap audienceView() const;
  QVariantMap hostFilesView() const;
  QVariantList checksView() const;
  QVariantMap videoCardView() const;
  QVariantMap texts() const;
  // "Making the files… " and the percentage (halves away from zero); 0 for a fraction that is no number.
  static QString makingText(double fraction);
  // The facts line: "Episode N", the length, the clips ready, joined by " · ".
  static QString factsText(std::optional<std::int64_t> number, std::int64_t length, int clips);
  // The heading of the preview tile: the chapter in the chapters look, else the show.
  QString previewHeading() const;

  // What the screen calls. The page asks for the accounts when it appears and stops the preview
  // when it goes.
  Q_INVOKABLE void appear();
  Q_INVOKABLE void disappear();
  // The head's button: publish with posts once an account is connected (refused while TikTok
  // waits for its audience), else export.
  Q_INVOKABLE void pressPrimary();
  // The host row and the folder button: show the made folder, else make it.
  Q_INVOKABLE void pressFolder();
  Q_INVOKABLE void openHost() { openHostSite(); }
  Q_INVOKABLE void togglePicking() { setPicking(!picking_); }
  // The offered time at that place of the list last drawn.
  Q_INVOKABLE void chooseOffered(int index);
  // Return in the typed field: the first future time read is chosen, else the alert sounds.
  Q_INVOKABLE bool returnTyped();
  Q_INVOKABLE void flipExplicit() { toggleExplicit(); }
  // The look chips in the order waveform, captions, chapters.
  Q_INVOKABLE void chooseLookAt(int look);
  // The audience chips in the order everyone, friends, only me.
  Q_INVOKABLE void chooseAudience(int audience);
  // A social row: the settings, unless its account is connected and healthy.
  Q_INVOKABLE void pressAccount(const QString& id);
  Q_INVOKABLE void pressPreview();
  Q_INVOKABLE void openPostingPlan();
  Q_INVOKABLE void openSettings();

  // True when the document's modification time can be read and the folder holds files (hidden
  // ones aside), every one modified at or after it; a file whose time can't be read is older.
  static bool isCurrent(const QString& folder, const QString& document);
  // The source of the files as the episode is now.
  HostFiles::Source source() const;

  // Social posts. The accounts, the TikTok audience and how the last run went.
  PublishSocial* social() const { return social_.get(); }
  // Who is signed in, the time, the routes and the locale the posts use (standard ones until set).
  void setSocialSeams(PublishSocial::Seams seams);
  // Starts the release files while they are still to be made (`ready`) and schedules one post
  // per usable account about the episode.
  QCoro::Task<> publishAndSchedule();
  // What the posts say: the episode's id, notes and release time, and the look's title and palette.
  PublishSocial::Release socialRelease() const;

 Q_SIGNALS:
  void stateChanged();
  void pickingChanged();
  void typedChanged();
  void shownInFileManagerChanged();
  void previewingChanged();
  void previewAtChanged();
  // An export has ended, however it ended.
  void exportEnded();
  // Anything the screen's views show has changed (not the preview's position).
  void shownChanged();

 private:
  // The episode's title, "Untitled episode" when blank; what the look, the folders and the cover check use.
  QString title() const;
  void setState(State state);
  // `made` with the release folder when it is current and this episode's, else `ready`.
  State found() const;
  void setShownInFileManager(Corvane::Reveal::Shown shown);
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
  Corvane::Reveal::Shown shownInFileManager_ = Corvane::Reveal::Shown::notAsked;
  bool previewing_ = false;
  std::int64_t previewAt_ = 0;
  std::int64_t previewFrom_ = 0;
  std::int64_t previewEnd_ = 0;
  Reveal reveal_;
  std::unique_ptr<PublishSocial> social_;
  Opener opener_;
  std::function<bool()> writer_;
  QPointer<AppRouter> router_;
  Clock clock_;
  ReleaseTime::Zone zone_;
  std::function<void()> beep_;
  mutable std::vector<std::optional<ReleaseTime::Moment>> offered_;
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
