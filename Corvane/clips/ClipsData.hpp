#pragma once

#include "ClipRender.hpp"
#include "ProducerData.hpp"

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

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <vector>

namespace Corvane {

class Desk;
class OpenEpisode;

class StudioSetup;

// The clips stage's model over the open episode: the moments as clips (those whose words can be
// read), the one selected, its preview through the episode's player, its trim, sizes, captions
// and background as undoable changes, the look and folder of its videos, rendering every picked
// clip into that folder, and asking the Producer to rank the moments. Main thread only.
class ClipsData : public QObject {
  Q_OBJECT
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
  const QString& movies() const { return movies_; }
  // The scene video's model (the scene area's SceneData, which sits above this one).
  QObject* scene() const { return scene_.get(); }
  ProducerData* producer() const { return producer_; }
  void setRenderer(Renderer renderer) { renderer_ = std::move(renderer); }
  void setTicks(Ticks ticks) { ticks_ = ticks; }

  // The clips and what the stage shows of them.
  std::vector<Shown> clips() const;
  std::optional<Shown> current() const;
  const VezuveVor::ProducerReading& reading() const;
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
  bool shownInFinder() const { return shownInFinder_; }
  void showInFinder();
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

 Q_SIGNALS:
  void selectedChanged();
  void previewingChanged();
  void previewAtChanged();
  void renderChanged();
  // A clip's videos, finished under their names.
  void clipRendered(const QStringList& files);
  void shownInFinderChanged();
  void rankingChanged();

 private:
  void change(const VezuveVor::EntityID& id, const std::function<void(VezuveVor::Moment&)>& edit);
  void followPreview();
  void follow();
  void refreshRanking();
  void setRender(Render render);
  void rendered(std::vector<std::filesystem::path> files, QStringList failed, bool cancelled);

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
  bool shownInFinder_ = false;
  bool ranking_ = false;
  std::optional<QUuid> rankTurn_;
  QTimer rankTimer_;
  mutable std::optional<std::pair<ReadingKey, VezuveVor::ProducerReading>> read_;
};

}  // namespace Corvane
