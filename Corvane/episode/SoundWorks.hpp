#pragma once

#include "StudioAudio/export/ExportError.hpp"
#include "StudioAudio/mix/MadeSound.hpp"
#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"

#include <QCoroTask>
#include <QObject>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <unordered_map>
#include <vector>

namespace Corvane {

// The processed voice files an open episode's Studio sound settings call for. From the settings
// it derives one want per voice source that needs processing, makes the missing ones one source
// at a time off the main thread, publishes each result in `made`, and holds the before/after
// switch. The processing itself is the studio audio services'. Main thread only.
class SoundWorks : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool after READ after WRITE setAfter NOTIFY afterChanged)
  Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
 public:
  struct State {
    enum class Kind { working, idle, failed };
    Kind kind = Kind::idle;
    double fraction = 0;  // working: the share of all wants done
    friend bool operator==(const State&, const State&) = default;
  };

  // One source that needs a processed file, and a rebuilt voice file for it when one exists.
  struct Want {
    VezuveVor::Source source;
    VezuveVor::StudioSound::Amounts amounts;
    std::optional<std::filesystem::path> rebuilt;
    friend bool operator==(const Want&, const Want&) = default;
  };

  using Made = std::unordered_map<VezuveVor::EntityID, StudioAudio::MadeSound>;
  using Progress = std::function<void(double)>;

  // What makes the files: the studio audio services unless a test gives its own. Both run on a
  // worker, report fractions 0 to 1 and answer `ExportError::cancelled` once stopped.
  struct Maker {
    std::function<std::expected<void, StudioAudio::ExportError>(
        const VezuveVor::Source&, const VezuveVor::EpisodePackage&, const Progress&, std::stop_token)>
        isolate;
    std::function<std::expected<StudioAudio::MadeSound, StudioAudio::ExportError>(
        const VezuveVor::Source&, const VezuveVor::StudioSound::Amounts&, const VezuveVor::EpisodePackage&,
        const Progress&, std::stop_token)>
        make;
    static Maker studio();
  };

  // Idle, nothing made, the processed sound heard; work files an interrupted run left go.
  explicit SoundWorks(VezuveVor::EpisodePackage package, Maker maker = Maker::studio(), QObject* parent = nullptr);
  ~SoundWorks() override;

  // Brings the wants, the results and the work in line with the episode; never fails. Does
  // nothing once closed.
  void update(const VezuveVor::Episode& episode);
  // The episode closed: the step in flight is stopped, no later step starts and nothing more is
  // published, so no processing writes into a package that was closed, moved or deleted.
  void close();
  bool closed() const { return closed_; }

  static std::vector<Want> wanted(const VezuveVor::Episode& episode, const VezuveVor::EpisodePackage& package);

  const State& state() const { return state_; }
  const Made& made() const { return made_; }
  // Idle, and every want has its result.
  bool ready() const;
  bool after() const { return after_; }
  void setAfter(bool after);
  const VezuveVor::EpisodePackage& package() const { return package_; }

  // Called whenever what playback should play changes; set by the owner.
  std::function<void()> onHeard = [] {};

 Q_SIGNALS:
  void stateChanged();
  void madeChanged();
  void afterChanged();
  void readyChanged();

 private:
  using Result = std::expected<std::optional<StudioAudio::MadeSound>, StudioAudio::ExportError>;
  using Work = std::function<Result(const VezuveVor::EpisodePackage&, const Progress&, std::stop_token)>;
  struct Job {
    Want want;
    bool isolating = false;
    std::shared_ptr<std::stop_source> stop;
  };

  QCoro::Task<> run();
  QCoro::Task<Result> perform(const Want& want, bool isolating, const Work& work,
                              const std::function<void(double)>& progress);
  // The run is over: idle when nothing is left to make, failed when a step failed.
  void endRun(State::Kind end);
  bool isWanted(const Want& want) const;
  std::optional<std::filesystem::path> expected(const Want& want) const;
  void setState(State state);
  void setMade(Made made);

  VezuveVor::EpisodePackage package_;
  Maker maker_;
  bool closed_ = false;
  State state_;
  Made made_;
  bool after_ = true;
  std::vector<Want> wanted_;
  bool running_ = false;
  std::optional<Job> job_;
};

}  // namespace Corvane
