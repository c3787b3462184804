#pragma once

#include "TranscriptionJob.hpp"

#include <QObject>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace Corvane {

class OpenEpisode;

// The studio's transcription jobs, one per open episode, owned as the application owns its long
// work rather than by the screen that began one: the edit stage (whose view model `TranscribeData`
// reads the job), the episode screen and the palette ask it for the open episode's job (`of`) and
// read it; the home cards and the sidebar read that a job works through `Hearings`, which the job
// tells. While a job works (it hears, its model downloads, or it waits to go on after a quit) the
// studio holds it, and with it its open episode, so leaving the stage or the episode lets it go
// on and coming back finds it where it has got to. At quit every held job stops where it stands,
// its heard parts kept for the next opening. One for the run (`studio()`). Main thread only.
class TranscriptionJobs : public QObject {
  Q_OBJECT
 public:
  static TranscriptionJobs& studio();

  // The job of the open episode: the one already made for this very open episode, else a new one
  // over the seams (the live ones unless tests gave others with `useSeams`).
  std::shared_ptr<TranscriptionJob> of(const std::shared_ptr<OpenEpisode>& episode);
  void useSeams(std::optional<TranscriptionJob::Seams> seams);

  // The job works: the studio holds it, whoever shows it.
  void hold(std::shared_ptr<TranscriptionJob> job);
  // The job no longer works: let go on the next turn (its own frames may still be on the stack),
  // unless it works again by then.
  void release(const std::shared_ptr<TranscriptionJob>& job);
  // Every held job stops where it stands and is let go (the application's quit).
  void quit();

 private:
  TranscriptionJobs();

  std::map<QString, std::weak_ptr<TranscriptionJob>> jobs_;  // by package folder, of the open episode
  std::set<std::shared_ptr<TranscriptionJob>> held_;
  std::optional<TranscriptionJob::Seams> seams_;
};

}  // namespace Corvane
