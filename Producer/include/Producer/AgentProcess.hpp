#pragma once
// One turn of an outside agent program (Claude Code or Codex) run as a child process: the prompt
// goes in on standard input, one JSON object a line comes back on standard output and becomes
// AgentEvents through the driver's line reader. One object serves exactly one run.
//
// The process and its pipes belong to the thread the object lives on; `stop()` may be called from
// any thread. The program runs in a process group of its own, and signals go to the whole group.
#include "Producer/AgentStream.hpp"
#include "Producer/Environment.hpp"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace Producer {

class AgentProcess : public QObject {
 public:
  struct Launch {
    QString executable;
    QStringList arguments;
    QString folder;
    Environment environment;  // the whole environment, replacing the inherited one
    QString input;            // written to standard input as UTF-8, which is then closed
    std::function<QList<AgentEvent>(QByteArrayView line)> events;
  };

  struct Timing {
    std::chrono::milliseconds stopGrace{3000};      // after SIGTERM, before SIGKILL
    std::chrono::milliseconds finishedGrace{5000};  // after the finishing line, before SIGKILL
  };

  // Standard error kept for the failure text: past this size only the last half stays.
  static constexpr qsizetype stderrCap = 16000;

  // Starts the program at once; a program that cannot start ends the stream with `missing`.
  explicit AgentProcess(Launch launch, QObject* parent = nullptr);
  AgentProcess(Launch launch, Timing timing, QObject* parent = nullptr);
  ~AgentProcess() override;

  // The run's events (taken once); the stream ends after exactly one `finished`. Dropping it
  // before its end stops the program.
  AgentStream events();

  // Asks the program to end (SIGTERM, SIGKILL after the grace); safe from any thread, any time.
  void stop();

 private:
  void readOutput();
  void readErrors();
  void deliver(QByteArrayView line);
  void exited();
  void stopHere();

  Launch launch_;
  Timing timing_;
  QProcess process_;
  std::optional<AgentStream> stream_;
  AgentStream::Sink sink_;
  QByteArray buffer_;
  QByteArray errors_;
  bool sawFinished_ = false;
  bool stopped_ = false;
  bool over_ = false;
  QTimer killTimer_;
};

}  // namespace Producer
