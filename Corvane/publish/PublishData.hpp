#pragma once

#include "PublishSocial.hpp"
#include "StudioSetup.hpp"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace Corvane {

class OpenEpisode;

// The publish stage's model over the open episode: the episode's release folder in the exports
// folder and whether the files there are made. Made `made` when the folder is already current
// with the episode document. Writing the release files, the checks and the posts come with the
// publish stage.
class PublishData : public QObject {
  Q_OBJECT
 public:
  enum class Kind { ready, made };
  struct State {
    Kind kind = Kind::ready;
    QString folder;  // for made
    friend bool operator==(const State&, const State&) = default;
  };
  using Reveal = std::function<void(const QUrl&)>;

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
  const State& state() const { return state_; }
  // The exports folder, then the show's and the episode's folders by their file-safe names.
  QString folder() const;
  // Shows one file in the file manager.
  void reveal(const QUrl& file) const;

  // True when the document's modification time can be read and the folder holds files (hidden
  // ones aside), every one modified at or after it; a file whose time can't be read is older.
  static bool isCurrent(const QString& folder, const QString& document);

  // Social posts. The accounts, the TikTok audience and how the last run went.
  PublishSocial* social() const { return social_.get(); }
  // Who is signed in, the time, the routes and the locale the posts use (standard ones until set).
  void setSocialSeams(PublishSocial::Seams seams);
  // What starts writing the release files; called by publishing while they are still to be made.
  void setExport(std::function<void()> start) { export_ = std::move(start); }
  // Starts the release files when they are still to be made and schedules one post per usable
  // account about the episode.
  QCoro::Task<> publishAndSchedule();
  // What the posts say: the episode's id, notes and release time, the title ("Untitled episode"
  // when blank) and the palette (the cover's, else the show's, a name that is none midnight).
  PublishSocial::Release socialRelease() const;

 private:
  std::shared_ptr<OpenEpisode> episode_;
  QPointer<StudioSetup> setup_;
  std::optional<std::int64_t> number_;
  QString exports_;
  QString movies_;
  State state_;
  Reveal reveal_;
  std::unique_ptr<PublishSocial> social_;
  std::function<void()> export_;
};

}  // namespace Corvane
