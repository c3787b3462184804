/*
 * Passes jobs from request() through a locked queue to the worker, which posts each result back as
 * a queued call on this object.
 */
#include "WaveTileRenderer.hpp"

#include <pthread.h>

namespace Corvane {

// The header declares worker_ last, so the lock, queue and flag exist before run() starts using
// them.
WaveTileRenderer::WaveTileRenderer(std::size_t readers, QObject* parent)
    : QObject(parent), readers_(readers), worker_([this] { run(); }) {}

WaveTileRenderer::~WaveTileRenderer() {
  {
    std::scoped_lock hold(lock_);
    stopping_ = true;
    // Waiting jobs are dropped; one already being rendered finishes before join() returns.
    jobs_.clear();
  }
  wake_.notify_all();
  worker_.join();
}

WaveTileRenderer& WaveTileRenderer::shared() {
  static WaveTileRenderer renderer;
  return renderer;
}

void WaveTileRenderer::request(WaveTiles::Key key, QObject* asker, Done done) {
  {
    std::scoped_lock hold(lock_);
    jobs_.push_back(Job{std::move(key), asker, std::move(done)});
  }
  wake_.notify_one();
}

void WaveTileRenderer::run() {
  pthread_setname_np(pthread_self(), "wave tiles");
  for (;;) {
    Job job;
    {
      std::unique_lock hold(lock_);
      wake_.wait(hold, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Rendered outside the lock, so request() does not wait for a tile to finish.
    std::optional<QImage> image = readers_.render(job.key);
    // Back on the main thread, where the asker is looked at.
    QMetaObject::invokeMethod(
        this,
        [job = std::move(job), image = std::move(image)]() mutable {
          if (job.asker) job.done(job.key, std::move(image));
        },
        Qt::QueuedConnection);
  }
}

}  // namespace Corvane

#include "moc_WaveTileRenderer.cpp"
