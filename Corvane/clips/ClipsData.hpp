#pragma once

#include "ClipRender.hpp"
#include "ProducerData.hpp"
#include "ClipsTab.hpp"
#include "Reveal.hpp"
#include "StudioSetup.hpp"

#include <VezuveVor/base/EntityID.hpp>
#include <VezuveVor/document/Moment.hpp>
#include <VezuveVor/document/Packaging.hpp>
#include <VezuveVor/words/MomentWords.hpp>
#include <VezuveVor/words/ProducerReading.hpp>

#include <QCoroTask>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUuid>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <vector>

namespace Corvane {

class AppRouter;
class Desk;
class OpenEpisode;



// The clips stage's model over the open episode: the moments as clips (those whose words can be
// read), the one selected, its preview through the episode's player, its trim, sizes, captions
// and background as undoable changes, the look and folder of its videos, rendering every picked
// clip into that folder, and asking the Producer to rank the moments. Main thread only; the
// episode's words are read on a worker and land here (`wordsRead`).
class ClipsData : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The episode screen makes the clips stage's model.")
  // What the screen shows, every text, count and enabled state worked out here (ClipsDataViews).
  Q_PROPERTY(int tab READ tabIndex WRITE setTabIndex NOTIFY tabChanged)
  Q_PROPERTY(QVariantMap tabs READ tabsView NOTIFY tabChanged)
  Q_PROPERTY(QVariantMap bar READ barView NOTIFY shownChanged)
  Q_PROPERTY(QVariantMap strips READ stripsView NOTIFY shownChanged)
  Q_PROPERTY(QVariantMap summary READ summaryView NOTIFY shownChanged)
  Q_PROPERTY(QVariantMap emptyState READ emptyView NOTIFY shownChanged)
  Q_PROPERTY(QVariantMap sceneEmpty READ sceneEmptyView NOTIFY shownChanged)
  Q_PROPERTY(int cardCount READ cardCount NOTIFY countChanged)
  Q_PROPERTY(QVariantList cards READ cardsView NOTIFY shownChanged)
  Q_PROPERTY(QVariantMap inspector READ inspectorView NOTIFY shownChanged)
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
  Q_PROPERTY(QObject* scene READ scene CONSTANT)
 public:
  struct Shown {
    VezuveVor::Moment moment;
    VezuveVor::MomentWords words;
  };
  struct Saved {
    int clips = 0;
    std::vector<std::filesystem::path> files;
    std::int64_t bytes = 0;
    std::filesystem::path folder;
    QStringList failed;
    friend bool operator==(const Saved&, const Saved&) = default;
  };
  struct Render {
    enum class State { idle, working, saved };
    State state = State::idle;
    int done = 0;
    int of = 0;
    Saved saved;  // when saved
    friend bool operator==(const Render&, const Render&) = default;
  };
  enum class Empty { nothing, noTranscript };
  // What writes one clip's videos (ClipRender::render; a fake in tests). Runs off the main thread.
  using Renderer = std::function<std::expected<std::vector<std::filesystem::path>, ClipRender::Failure>(
      const ClipRender::Clip&, const ClipRender::Played&, const ClipRender::Look&, const std::filesystem::path&,
      const std::function<void()>&, std::stop_token)>;
  // How often the preview follows the player and the ranking turn is looked at, in ms.
  struct Ticks {
    int preview = 33;
    int ranking = 250;
  };

  ClipsData(std::shared_ptr<OpenEpisode> episode, StudioSetup* setup, std::optional<std::int64_t> number,
            QString movies, std::shared_ptr<QObject> scene, ProducerData* producer = nullptr, Desk* desk = nullptr,
            QObject* parent = nullptr);
  ~ClipsData() override;

  const std::shared_ptr<OpenEpisode>& episode() const { return episode_; }
  StudioSetup* setup() const { return setup_; }
  std::optional<std::int64_t> number() const { return number_; }
  // The episode's number as the library now has it: the frames and the clips folder follow.
  void setNumber(std::optional<std::int64_t> number);
  const QString& movies() const { return movies_; }
  // The scene video's model (the scene area's SceneData, which sits above this one).
  QObject* scene() const { return scene_.get(); }
  ProducerData* producer() const { return producer_; }
  void setRenderer(Renderer renderer) { renderer_ = std::move(renderer); }
  void setTicks(Ticks ticks) { ticks_ = ticks; }

  // The clips and what the stage shows of them, over the words last read.
  const std::vector<Shown>& clips() const;
  std::optional<Shown> current() const;
  const VezuveVor::ProducerReading& reading() const;
  // The words have been read at least once (before that the stage shows no clips and no empty
  // state), and the words read are those the episode holds now.
  bool wordsRead() const { return read_.has_value(); }
  bool wordsCurrent() const;
  std::optional<Empty> empty() const;
  int picked() const;
  int fromSentence() const;
  int videos() const;
  std::vector<VezuveVor::Moment::Behind> behinds() const;
  VezuveVor::Moment::Behind behind(const VezuveVor::Moment& moment) const;
  bool hasVideo() const;
  QString hook(const Shown& clip) const;
  QString title() const;
  QString numberText() const;
  std::optional<QImage> photo() const;
  VezuveVor::CoverLook look() const;
  ClipRender::Look frameLook() const;
  std::filesystem::path folder() const;
  static QString shownFolder(const std::filesystem::path& folder);

  const std::optional<VezuveVor::EntityID>& selected() const { return selected_; }
  void setSelected(std::optional<VezuveVor::EntityID> moment);
  bool previewing() const { return previewing_; }
  std::int64_t previewAt() const { return previewAt_; }

  // Selects a clip; on the current clip, picks or unpicks it.
  void open(const VezuveVor::EntityID& moment);
  void choose(VezuveVor::Moment::Behind behind);
  void choose(VezuveVor::Moment::Captions captions);
  void toggle(VezuveVor::Moment::Size size);
  std::optional<VezuveVor::Moment> trimmed(int start, int end) const;
  void trim(int start, int end);
  void togglePreview();
  void startPreview();
  void stopPreview();

  // Rendering every picked clip into the folder.
  const Render& render() const { return render_; }
  std::optional<Saved> saved() const;
  void renderClips();
  bool shownInFileManager() const { return shownInFileManager_ == Reveal::Shown::opened; }
  void showInFileManager();
  // How the files are shown (the file manager by default).
  void setReveal(Reveal::Shower reveal) { reveal_ = std::move(reveal); }
  // The summary sentence of a saved render (empty without files), and a note per failed clip.
  static QString summaryText(const Saved& saved);
  static QStringList failureNotes(const Saved& saved);
  // Stops a render and waits for it (the desk's quit ending does this).
  QCoro::Task<> cancelRender();

  // Ranking with the Producer.
  bool canAsk() const;
  bool ranking() const { return ranking_; }
  void appear();
  void findMoments();

  // The tab shown: set by the tab switch and by hand-offs, mirrored into the desk while shown.
  ClipsTab tab() const { return tab_; }
  void setTab(ClipsTab tab);
  // The screen shows: the router's tab hand-off is taken (now and whenever one comes), the desk
  // keeps the tab on screen, and appear() runs. It goes: the preview stops.
  Q_INVOKABLE void appear(QObject* router, QObject* desk);
  Q_INVOKABLE void disappear();

  // The views' reading (ClipsDataViews.cpp).
  int tabIndex() const { return int(tab_); }
  void setTabIndex(int tab);
  QVariantMap tabsView() const;
  QVariantMap barView() const;
  QVariantMap stripsView() const;
  QVariantMap summaryView() const;
  QVariantMap emptyView() const;
  QVariantMap sceneEmptyView() const;
  int cardCount() const;
  QVariantList cardsView() const;
  QVariantMap inspectorView() const;
  static QVariantMap texts();
  static QString renderingText(const Render& render);

  // The views' actions: a card by its moment's id, a background, captions or size by its place
  // in the model's lists, a trim by words, the bar's button, the empty state's buttons.
  Q_INVOKABLE void openClip(const QString& moment);
  Q_INVOKABLE void chooseBehind(int behind);
  Q_INVOKABLE void chooseCaptions(int captions);
  Q_INVOKABLE void toggleSize(int size);
  Q_INVOKABLE void trimBy(int start, int end) { trim(start, end); }
  Q_INVOKABLE void togglePlay() { togglePreview(); }
  Q_INVOKABLE void barAction();
  Q_INVOKABLE void revealSaved() { showInFileManager(); }
  Q_INVOKABLE void askProducer() { findMoments(); }
  Q_INVOKABLE void openEdit();

 Q_SIGNALS:
  void selectedChanged();
  void previewingChanged();
  void previewAtChanged();
  void renderChanged();
  // A clip's videos, finished under their names.
  void clipRendered(const QStringList& files);
  void shownInFileManagerChanged();
  void rankingChanged();
  void tabChanged();
  // Anything the screen shows of the episode or the model; the number of clips.
  void shownChanged();
  void countChanged();

 private:
  void change(const VezuveVor::EntityID& id, const std::function<void(VezuveVor::Moment&)>& edit);
  void followPreview();
  void follow();
  void refreshRanking();
  void setRender(Render render);
  void rendered(std::vector<std::filesystem::path> files, QStringList failed, bool cancelled);
  // The last render of the episode's clips, kept in the studio's settings with the moments it
  // was made of, so a restart shows it saved while those moments stand and its files are there.
  void remember(const Saved& saved) const;
  std::optional<Saved> remembered() const;
  void takeWantedTab();
  void stopScene();
  void mirrorTab();
  void tellShown();
  struct ReadingKey;
  ReadingKey readingKey() const;
  void startReading() const;
  QCoro::Task<> read(ReadingKey key);
  void readNow();
  void landed(ReadingKey key, std::shared_ptr<const VezuveVor::ProducerReading> reading,
              std::vector<VezuveVor::Moment> moments, std::vector<Shown> clips);

  struct ReadingKey {
    std::int64_t transcripts = -1;
    std::vector<VezuveVor::Take> takes;
    std::vector<VezuveVor::Cut> cuts;
    std::vector<VezuveVor::Mark> marks;
    friend bool operator==(const ReadingKey&, const ReadingKey&) = default;
  };

  std::shared_ptr<OpenEpisode> episode_;
  QPointer<StudioSetup> setup_;
  std::optional<std::int64_t> number_;
  QString movies_;
  std::shared_ptr<QObject> scene_;
  QPointer<ProducerData> producer_;
  QPointer<Desk> desk_;
  Renderer renderer_;
  Ticks ticks_;
  std::optional<VezuveVor::EntityID> selected_;
  bool previewing_ = false;
  std::int64_t previewAt_ = 0;
  QTimer previewTimer_;
  Render render_;
  std::vector<VezuveVor::Moment> renderedMoments_;
  int renderPicks_ = 0;
  std::stop_source renderStop_;
  QFuture<void> renderTask_;
  void setShown(Reveal::Shown shown);
  Reveal::Shown shownInFileManager_ = Reveal::Shown::notAsked;
  Reveal::Shower reveal_ = Reveal::studio();
  bool ranking_ = false;
  std::optional<QUuid> rankTurn_;
  QTimer rankTimer_;
  // The words last read and under which key; the key being read on a worker; the clips made from
  // the moments over those words (remade only when either changes).
  struct Read {
    ReadingKey key;
    std::shared_ptr<const VezuveVor::ProducerReading> reading;
  };
  struct Made {
    std::shared_ptr<const VezuveVor::ProducerReading> reading;
    std::vector<VezuveVor::Moment> moments;
    std::vector<Shown> clips;
  };
  std::optional<Read> read_;
  mutable std::optional<ReadingKey> reading_;
  mutable std::optional<Made> made_;
  ClipsTab tab_ = ClipsTab::moments;
  QPointer<AppRouter> router_;
  QPointer<Desk> shownDesk_;
  QMetaObject::Connection wanted_;
  int count_ = 0;
};

}  // namespace Corvane
