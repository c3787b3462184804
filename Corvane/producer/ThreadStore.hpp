#pragma once

#include "ProducerThread.hpp"

#include "VezuveVor/base/DurableWrite.hpp"

#include <QObject>
#include <QString>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <qcoro/qcorotask.h>

namespace Corvane {

// The Producer folder's thread files, one "<key>.json" per thread: "studio", or an episode's id
// of the form the library makes ("e_" and 12 lower-case letters and digits). An episode made
// elsewhere, whose id has another form, keeps its thread in "episode-<SHA-256 of its id>.json",
// so that nothing is ever read or written outside the folder; an empty key names no file. A file
// that cannot be read is never written over: it is moved aside as "<name> (damaged DATE
// TIME).json" (" 2", " 3"... after TIME when that is taken) before the first save of its key. Saves are durable and written by one background writer in call order, a waiting
// save of a key giving way to a newer one. Made and called on the main thread.
class ThreadStore : public QObject {
  Q_OBJECT
 public:
  // With no folder nothing is read or written.
  explicit ThreadStore(std::optional<QString> folder, QObject* parent = nullptr);
  ~ThreadStore() override;

  // "studio" or an id of the form `EntityID::make` gives.
  static bool isKey(const QString& key);
  // The name of the key's file in the folder.
  static QString fileName(const QString& key);
  const std::optional<QString>& folder() const { return folder_; }
  // The key's file; none without a folder or for a key that names none.
  std::optional<QString> file(const QString& key) const;

  // The thread in the key's file; an empty thread when there is none or it cannot be read (the
  // file is then marked to be kept aside).
  ProducerThread read(const QString& key);
  // Queues the thread's bytes for its key's file. Nothing is written without a file, and a thread
  // that cannot be encoded writes nothing.
  void save(const QString& key, const ProducerThread& thread);
  // Whether saves are queued or being written.
  bool writing() const { return pending_ > 0; }
  // Returns once every save queued so far is written (or failed).
  QCoro::Task<> written();

  // The name a damaged file was kept aside under, once, for the panel to say so.
  std::optional<QString> takeKeptAside();

  // Tests: the file calls of the writer (a slow disk, a failing one).
  void useFileCalls(VezuveVor::FileCalls calls);

 Q_SIGNALS:
  void writingChanged();
  void keptAsideChanged();

 private:
  struct Job {
    QString key;
    QString path;
    std::string bytes;
  };
  void run();
  void finished();
  // Moves the key's damaged file aside; true when nothing is left to keep.
  bool keepAside(const QString& key);

  std::optional<QString> folder_;
  QStringList damaged_;  // keys whose file did not read and is still in place
  std::optional<QString> keptAside_;
  int pending_ = 0;  // main thread: saves queued and not yet reported written

  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<Job> queue_;
  bool stopping_ = false;
  VezuveVor::FileCalls calls_ = VezuveVor::FileCalls::system();
  std::thread writer_;
};

}  // namespace Corvane
