#pragma once

#include "AppRouter.hpp"
#include "ClipsData.hpp"
#include "Desk.hpp"
#include "EditData.hpp"
#include "EpisodeStage.hpp"
#include "Library.hpp"
#include "MixData.hpp"
#include "PackageData.hpp"
#include "PackageProducerLink.hpp"
#include "PlanData.hpp"
#include "PublishData.hpp"
#include "RecordData.hpp"

#include "VezuveVor/base/DocumentError.hpp"
#include "VezuveVor/base/EntityID.hpp"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace Corvane {

class OpenEpisode;
class ProducerData;

// The model of one episode screen, made fresh for each package the window shows and kept while
// the screen shows that package at any stage. It opens the package, keeps the library row in
// step with every change, dresses the episode with its show's brand and puts it on the desk;
// it hands out each stage's model, made once per open episode, and carries the element one
// stage hands on to the next, the rename and the stop of the episode's sound. What the screen
// shows of it (title, caption, stage switch, Export, the page) is read here too. Main thread.
class EpisodeData : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString folder READ folder WRITE setFolder NOTIFY folderChanged)
  Q_PROPERTY(Corvane::EpisodeStages::EpisodeStage stage READ stage WRITE setStage NOTIFY shownChanged)
  Q_PROPERTY(Corvane::Library* library READ library WRITE setLibrary NOTIFY environmentChanged)
  Q_PROPERTY(Corvane::Desk* desk READ desk WRITE setDesk NOTIFY environmentChanged)
  Q_PROPERTY(Corvane::AppRouter* router READ router WRITE setRouter NOTIFY environmentChanged)
  Q_PROPERTY(QObject* producer READ producerObject WRITE setProducerObject NOTIFY environmentChanged)
  Q_PROPERTY(int stateKind READ stateKind NOTIFY stateChanged)
  Q_PROPERTY(QString failure READ failure NOTIFY stateChanged)
  Q_PROPERTY(bool loaded READ loaded NOTIFY stateChanged)
  Q_PROPERTY(QString title READ title NOTIFY shownChanged)
  Q_PROPERTY(qint64 length READ length NOTIFY shownChanged)
  Q_PROPERTY(QString caption READ caption NOTIFY shownChanged)
  Q_PROPERTY(QVariantList stages READ stages NOTIFY shownChanged)
  Q_PROPERTY(QString stageName READ stageName NOTIFY shownChanged)
  Q_PROPERTY(bool numbered READ numbered NOTIFY numberedChanged)
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
 public:
  enum class Kind { loading, loaded, failed };
  using Opener = std::function<void(std::optional<VezuveVor::EntityID>)>;

  explicit EpisodeData(QObject* parent = nullptr);
  ~EpisodeData() override;

  Kind kind() const { return kind_; }
  int stateKind() const { return int(kind_); }
  bool loaded() const { return kind_ == Kind::loaded; }
  const QString& failure() const { return failure_; }
  // The open episode while loaded, else none.
  const std::shared_ptr<OpenEpisode>& episode() const { return episode_; }

  // Opens the package: a loaded model dresses its episode again and puts it back on the desk;
  // otherwise the package is read, and when the wait was not cancelled the library row is
  // written, the episode dressed, the state loaded and the desk given it (or the state failed).
  QCoro::Task<> open(QUrl url, Library* library, Desk* desk);
  // Ends the wait of an opening under way: when it finishes it changes nothing.
  void cancelOpening() { ++opening_; }

  // The stage models, each made once for the open episode it is asked with and made again for
  // another. plan, record and clips take the element handed on (and clear it).
  PlanData* plan(const std::shared_ptr<OpenEpisode>& episode, StudioSetup* setup, ProducerData* producer);
  RecordData* record(const std::shared_ptr<OpenEpisode>& episode, Desk* desk);
  EditData* edit(const std::shared_ptr<OpenEpisode>& episode, SoundLibrary* sounds, TranscriptData::OpenClip clip);
  MixData* mix(const std::shared_ptr<OpenEpisode>& episode);
  PackageData* package(const std::shared_ptr<OpenEpisode>& episode, StudioSetup* setup,
                       std::optional<std::int64_t> number);
  ClipsData* clips(const std::shared_ptr<OpenEpisode>& episode, StudioSetup* setup, std::optional<std::int64_t> number);
  // The publish stage's model, kept while it is for this very open episode: the screen's own,
  // made with the exports folder inside the library's and the launch's movies folder.
  PublishData* publish(const std::shared_ptr<OpenEpisode>& episode, StudioSetup* setup,
                       std::optional<std::int64_t> number, const QString& exports);
  void handOn(std::optional<VezuveVor::EntityID> id) { handedOn_ = std::move(id); }
  const std::optional<VezuveVor::EntityID>& handedOn() const { return handedOn_; }

  // Renames the open episode to the text trimmed of blanks and line breaks, as one undo step;
  // a refused rename is dropped. Nothing unless loaded.
  Q_INVOKABLE void rename(const QString& title);
  // Pauses the open episode and stops what plays by itself. Nothing unless loaded.
  Q_INVOKABLE void close();

  // The screen. Its package and stage, and the window's library, desk and router.
  const QString& folder() const { return folder_; }
  // The package folder is the screen's identity: set once.
  void setFolder(const QString& folder);
  EpisodeStage stage() const { return stage_; }
  void setStage(EpisodeStage stage);
  Library* library() const { return library_; }
  void setLibrary(Library* library);
  Desk* desk() const { return desk_; }
  void setDesk(Desk* desk);
  AppRouter* router() const { return router_; }
  void setRouter(AppRouter* router);
  // The Producer panel's model, which the plan stage works with; none in a window without one.
  ProducerData* producer() const;
  void setProducer(ProducerData* producer);
  QObject* producerObject() const;
  void setProducerObject(QObject* producer);

  // The heading's title and length, its caption and the stage switch, from the open episode
  // (empty, 0 and from plan without marks while not loaded).
  QString title() const;
  qint64 length() const;
  QString caption() const;
  // The name of the current show, which the episode belongs to; empty without a show.
  QString showName() const;
  QVariantList stages() const;
  QString stageName() const { return Corvane::title(stage_); }
  static QVariantMap texts();

  // The screen came into view: it opens its package. It went: the opening is let go, the
  // sound stopped, and the desk cleared when it holds this screen's episode.
  Q_INVOKABLE void appear();
  Q_INVOKABLE void disappear();
  // The stage switch's choice: the same package at that stage.
  Q_INVOKABLE void goTo(Corvane::EpisodeStages::EpisodeStage stage);
  // The Export button: the export sheet over the window, while loaded.
  Q_INVOKABLE void showExport();
  // The record screen's hand-offs: the plan stage at a part (none for an empty id), and the edit
  // stage once every part is recorded, only while this episode's record stage is the place shown.
  Q_INVOKABLE void planAt(const QString& part);
  // The plan stage's "Record this": the record stage at a part (none for an empty id).
  Q_INVOKABLE void recordFrom(const QString& part);
  Q_INVOKABLE void recordedAll();
  // The export sheet's model: a new one for the open episode, into the library's "Exports";
  // none unless loaded. The caller owns it.
  Q_INVOKABLE QObject* exportModel();
  // The model of the stage's page for the open episode, or none unless loaded.
  Q_INVOKABLE QObject* page(Corvane::EpisodeStages::EpisodeStage stage);
  // The mix stage's model, for the edit bar's Studio sound switch; the edit stage keeps its page.
  Q_INVOKABLE QObject* mixing();
  // Hands the element on, then goes to the stage: what stage pages are given to open another.
  Opener opener(EpisodeStage stage);

  // The episode's number in the current show (every row without one): the first listed has
  // the highest; none when the library does not list the package or has not read its folder.
  static std::optional<std::int64_t> number(const QString& package, const Library* library);
  // Whether the library has read its folder, so that the number stands: until then the
  // package, clips and publish pages, which show the number and make files under it, wait.
  bool numbered() const { return library_ && library_->read(); }
  // The failure text of a document that could not be opened.
  static QString failureText(const VezuveVor::DocumentError& error);

 Q_SIGNALS:
  void stateChanged();
  void shownChanged();
  void folderChanged();
  void environmentChanged();
  void numberedChanged();

 private:
  void setLoaded(std::shared_ptr<OpenEpisode> episode);
  void setFailed(QString failure);
  // Tells the toolbar of a change only when what it shows changed.
  void tellShown();
  // The library or its shows changed: the stage models that show the number get it again.
  void followLibrary();

  Kind kind_ = Kind::loading;
  QString failure_;
  std::shared_ptr<OpenEpisode> episode_;
  std::unique_ptr<PlanData> planning_;
  std::unique_ptr<RecordData> recording_;
  std::shared_ptr<EditData> editing_;  // shared with the desk while the edit stage shows
  std::unique_ptr<MixData> mixing_;
  // What the package stage asks of the Producer; it outlives the stage model that holds it.
  std::unique_ptr<PackageProducerLink> packageProducer_;
  std::unique_ptr<PackageData> packaging_;
  std::unique_ptr<ClipsData> clipping_;
  std::unique_ptr<PublishData> publishing_;
  std::optional<VezuveVor::EntityID> handedOn_;
  std::uint64_t opening_ = 0;
  struct Shown {
    QString title;
    qint64 length = 0;
    QVariantList stages;
    bool operator==(const Shown&) const = default;
  };
  Shown shown_;

  QString folder_;
  EpisodeStage stage_ = EpisodeStage::edit;
  QPointer<Library> library_;
  bool numbered_ = false;
  QPointer<Desk> desk_;
  QPointer<AppRouter> router_;
  QPointer<ProducerData> producer_;
};

}  // namespace Corvane
