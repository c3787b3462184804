#pragma once

#include "Change.hpp"
#include "CoverBackgrounds.hpp"
#include "CoverPhoto.hpp"
#include "PackageProducer.hpp"
#include "StudioSetup.hpp"

#include "VezuveVor/document/Packaging.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"

#include <QDateTime>
#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>

namespace Corvane {

class Desk;
class OpenEpisode;

// The package stage of one open episode: the cover looks offered from the show's brand and the
// episode's stored looks, the chosen look, the cut-out photo, a reference cover the person
// likes, the title options, the show notes being typed, the Producer asked for packaging and
// covers, and the one problem the screen shows. Every change to the episode is one undo step
// through the open episode. Main thread only.
class PackageData : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the episode screen")
  Q_PROPERTY(QString reference READ reference NOTIFY changed)
  Q_PROPERTY(bool cutting READ cutting NOTIFY changed)
  Q_PROPERTY(bool designing READ designing NOTIFY changed)
  Q_PROPERTY(bool confirmingArtwork READ confirmingArtwork NOTIFY changed)
  Q_PROPERTY(bool generatingArtwork READ generatingArtwork NOTIFY changed)
  Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY changed)
  Q_PROPERTY(QString problem READ problem NOTIFY changed)
  Q_PROPERTY(QString coverTitle READ coverTitle NOTIFY changed)
  Q_PROPERTY(QString coverNumber READ coverNumber NOTIFY changed)
  Q_PROPERTY(QString showName READ showName NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QImage photo READ photo NOTIFY changed)
  Q_PROPERTY(bool hasPhoto READ hasPhoto NOTIFY changed)
  Q_PROPERTY(QVariantList looks READ looks NOTIFY changed)
  Q_PROPERTY(QVariantMap current READ current NOTIFY changed)
  Q_PROPERTY(QStringList titles READ titles NOTIFY changed)
  Q_PROPERTY(QVariantList chapters READ chapters NOTIFY changed)
  Q_PROPERTY(bool transcribed READ transcribed NOTIFY changed)
  Q_PROPERTY(bool canAsk READ canAsk NOTIFY changed)
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
 public:
  PackageData(std::shared_ptr<OpenEpisode> episode, StudioSetup* setup, std::optional<std::int64_t> number,
              PackageProducer* producer = nullptr, QObject* parent = nullptr);
  ~PackageData() override;

  const std::shared_ptr<OpenEpisode>& episode() const { return episode_; }
  StudioSetup* setup() const { return setup_; }
  std::optional<std::int64_t> number() const { return number_; }
  // The episode's number as the library now has it: the cover follows.
  void setNumber(std::optional<std::int64_t> number);
  // The desk whose quit keeps the notes still being typed.
  void setDesk(Desk* desk);

  // The brand look: the current show's palette and font (the standard brand without a show).
  VezuveVor::CoverLook kit() const;
  // The looks offered: the brand look, three other palettes in the brand's type, then the
  // stored looks and the chosen one, each whole look once.
  std::vector<VezuveVor::CoverLook> covers() const;
  // The chosen look, or the brand look when none is stored.
  VezuveVor::CoverLook chosen() const;
  bool designing() const;
  QString coverTitle() const;
  QString coverNumber() const;
  QString showName() const;
  QString title() const;
  // The episode title first unless blank, then every stored idea that is not exactly it.
  QStringList titles() const;
  QString notes() const;
  void setNotes(const QString& notes);
  const QString& reference() const { return reference_; }
  bool cutting() const { return cutting_; }
  bool confirmingArtwork() const { return confirmingArtwork_; }
  bool generatingArtwork() const { return generatingArtwork_; }
  const QString& problem() const { return problem_; }
  QImage photo() const;
  bool hasPhoto() const { return !photo().isNull(); }
  // The background picture of a look; none without one or when it cannot be read.
  QImage artwork(const VezuveVor::CoverLook& look) const;
  bool transcribed() const;
  bool canAsk() const;

  // For the views: each offered look as {palette, font, fontName, artwork, artworkPath, selected}; the
  // chosen one alike; chapters as {at, title}.
  QVariantList looks() const;
  QVariantMap current() const;
  QVariantList chapters() const;
  // The words the views show.
  static QVariantMap texts();

  void choose(const VezuveVor::CoverLook& look);
  Q_INVOKABLE void chooseLook(int index);
  Q_INVOKABLE void chooseTitle(const QString& title);
  Q_INVOKABLE void keepNotes();
  Q_INVOKABLE void chooseReference(const QUrl& file);
  Q_INVOKABLE void removeReference();
  // Cuts the subjects out of the chosen photo off the main thread; the new PNG becomes the
  // packaging's photo in one "Cover" step, or the failure the problem. Nothing is applied
  // once this model is gone (its episode closed).
  Q_INVOKABLE void choosePhoto(const QUrl& file);
  Q_INVOKABLE void removePhoto();
  Q_INVOKABLE void appear();
  Q_INVOKABLE void askMoreCovers();
  void ask(const QString& shown, const QString& instruction);

  // Cover backgrounds from the hosted media service: the confirmation shown and hidden, then six
  // backgrounds in the current look's palette asked for, followed, downloaded into the package's
  // media folder and added as new looks, the first chosen, in one "Cover" step. One job at a time;
  // a job still running when this model goes (its episode closed) is stopped and applies nothing.
  Q_INVOKABLE void askBackgrounds();
  Q_INVOKABLE void cancelBackgrounds();
  Q_INVOKABLE void generateBackgrounds();
  // The service the job uses (the studio's backend client until set).
  void setBackgrounds(CoverBackgrounds service) { backgrounds_ = std::move(service); }

  // Episodes whose package brief went out in this run of the studio.
  static QSet<QString>& briefed();

 Q_SIGNALS:
  void changed();

 private:
  struct Cached {
    QDateTime modified;
    QImage image;
  };
  QImage cached(std::map<std::string, Cached>& cache, const std::optional<std::string>& relative) const;
  const VezuveVor::Packaging& packaging() const;
  void applyPackaging(const VezuveVor::Packaging& packaging, Change change);
  void setProblem(QString problem);
  // Registers the desk's quit ending that keeps the typed notes.
  void keepOnQuit();
  QVariantMap lookMap(const VezuveVor::CoverLook& look, bool selected) const;
  struct Backgrounds {
    VezuveVor::CoverLook look;
    std::optional<QString> show;
    QString title;
    VezuveVor::EpisodePackage package;
  };
  static QCoro::Task<> runBackgrounds(QPointer<PackageData> self, CoverBackgrounds service, Backgrounds asked,
                                      std::stop_token stop);
  // The end of a backgrounds job: its problem (none for a stop) and the reason told to analytics.
  void endBackgrounds(const QString& reason, const char* problem);

  std::shared_ptr<OpenEpisode> episode_;
  QPointer<StudioSetup> setup_;
  std::optional<std::int64_t> number_;
  QPointer<PackageProducer> producer_;
  QPointer<Desk> desk_;
  QString reference_;
  bool cutting_ = false;
  bool confirmingArtwork_ = false;
  bool generatingArtwork_ = false;
  std::optional<CoverBackgrounds> backgrounds_;
  std::stop_source artworkStop_;
  std::optional<QString> typing_;
  QString problem_;
  std::optional<QUuid> coversTurn_;
  mutable std::map<std::string, Cached> photos_;
  mutable std::map<std::string, Cached> artworks_;
  std::unique_ptr<QFutureWatcher<std::expected<std::string, CoverPhoto::Failure>>> cut_;
};

}  // namespace Corvane
