#pragma once

#include "TileReaders.hpp"
#include "WaveTiles.hpp"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace Corvane {

// The tile renderer: one worker thread that renders requested tiles in order, one at a time,
// over its own peaks readers. Each result comes back to the main thread by a queued call and is
// dropped when the object that asked is gone. The worker stops and is joined when the renderer
// goes (the shared one at the program's end). Made and asked on the main thread.
class WaveTileRenderer : public QObject {
  Q_OBJECT
 public:
  using Done = std::function<void(const WaveTiles::Key&, std::optional<QImage>)>;

  explicit WaveTileRenderer(std::size_t readers = 64, QObject* parent = nullptr);
  ~WaveTileRenderer() override;

  static WaveTileRenderer& shared();

  // Renders the key; `done` gets the image, or none when no tile can be made, while `asker`
  // still exists.
  void request(WaveTiles::Key key, QObject* asker, Done done);

 private:
  struct Job {
    WaveTiles::Key key;
    QPointer<QObject> asker;
    Done done;
  };
  void run();

  TileReaders readers_;  // the worker's only
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace Corvane
