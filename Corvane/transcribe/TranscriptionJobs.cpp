#include "TranscriptionJobs.hpp"

#include "Hearings.hpp"
#include "OpenEpisode.hpp"

#include <QCoreApplication>
#include <QTimer>

namespace Corvane {

TranscriptionJobs& TranscriptionJobs::studio() {
  static TranscriptionJobs jobs;
  return jobs;
}

TranscriptionJobs::TranscriptionJobs() {
  // A job still held at exit tells the shared hearings that it ends as it goes: made first, they
  // are let go after the jobs.
  Hearings::shared();
  if (auto* application = QCoreApplication::instance())
    connect(application, &QCoreApplication::aboutToQuit, this, &TranscriptionJobs::quit);
}

std::shared_ptr<TranscriptionJob> TranscriptionJobs::of(const std::shared_ptr<OpenEpisode>& episode) {
  const QString key = episode->url().toString();
  if (const auto found = jobs_.find(key); found != jobs_.end()) {
    if (auto alive = found->second.lock(); alive && alive->episode() == episode) return alive;
  }
  auto made = std::make_shared<TranscriptionJob>(episode, seams_ ? *seams_ : TranscriptionJob::Seams::live());
  std::erase_if(jobs_, [](const auto& entry) { return entry.second.expired(); });
  jobs_[key] = made;
  return made;
}

void TranscriptionJobs::useSeams(std::optional<TranscriptionJob::Seams> seams) { seams_ = std::move(seams); }

void TranscriptionJobs::hold(std::shared_ptr<TranscriptionJob> job) { held_.insert(std::move(job)); }

void TranscriptionJobs::release(const std::shared_ptr<TranscriptionJob>& job) {
  QTimer::singleShot(0, this, [this, kept = job] {
    if (!kept->busy()) held_.erase(kept);
  });
}

void TranscriptionJobs::quit() {
  // Taken out first: a job that stops may let itself go meanwhile.
  auto jobs = std::exchange(held_, {});
  for (const auto& job : jobs) job->stopWhereItStands();
}

}  // namespace Corvane
