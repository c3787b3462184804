/*
 * Runs one agent program and turns its standard output, line by line, into events on an
 * AgentStream. The constructor starts the child and writes the prompt; after that Qt's signals
 * drive the reading, and deliver() hands each line to the launch's parser. The stream ends with
 * the parser's finishing event or, if none came, with one made at exit from the status and the end
 * of standard error. Dropping the stream leads to stop(), which sends SIGTERM and, after a grace,
 * SIGKILL.
 */
#include "Producer/AgentProcess.hpp"

#include "ChildProcess.hpp"

#include <signal.h>

namespace Producer {

namespace {

// Keeps the end of standard error: past the cap only the last half stays, cut at a character.
void keepTail(QByteArray& text) {
  if (text.size() <= AgentProcess::stderrCap) return;
  // With a cap of 1000, a text of 1001 bytes is cut to its last 500. Bytes of the form 10xxxxxx
  // continue a character and are skipped, because strictUtf8 would turn a text starting with half
  // a character into an empty one.
  qsizetype cut = text.size() - AgentProcess::stderrCap / 2;
  while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) ++cut;
  text.remove(0, cut);
}

}  // namespace

AgentProcess::AgentProcess(Launch launch, QObject* parent) : AgentProcess(std::move(launch), Timing{}, parent) {}

AgentProcess::AgentProcess(Launch launch, Timing timing, QObject* parent)
    : QObject(parent), launch_(std::move(launch)), timing_(timing), process_(this) {
  auto [stream, sink] = AgentStream::make();
  stream_.emplace(std::move(stream));
  sink_ = sink;
  QPointer<AgentProcess> self(this);
  // The stream's state may outlive this object, so the action holds a guarded pointer.
  sink_.onCancel([self] {
    if (self) self->stop();
  });

  killTimer_.setSingleShot(true);
  connect(&killTimer_, &QTimer::timeout, this, [this] { child::signalGroup(process_, SIGKILL); });
  connect(&process_, &QProcess::readyReadStandardOutput, this, &AgentProcess::readOutput);
  connect(&process_, &QProcess::readyReadStandardError, this, &AgentProcess::readErrors);
  connect(&process_, &QProcess::finished, this, &AgentProcess::exited);

  process_.setProgram(launch_.executable);
  process_.setArguments(launch_.arguments);
  process_.setWorkingDirectory(launch_.folder);
  process_.setProcessEnvironment(child::systemEnvironment(launch_.environment));
  child::ownGroup(process_);
  process_.start();
  if (!process_.waitForStarted(-1)) {
    // QProcess emits no finished signal for a child that never started, so exited() will not run
    // and the stream is ended here.
    over_ = true;
    sink_.yield(AgentEvent::finished(AgentFailure::missing()));
    sink_.finish();
    return;
  }
  // Written from the process's buffer as the pipe takes it; a failure leaves a short prompt.
  process_.write(launch_.input.toUtf8());
  process_.closeWriteChannel();
}

AgentProcess::~AgentProcess() {
  if (process_.state() != QProcess::NotRunning) {
    child::signalGroup(process_, SIGKILL);
    // The wait still emits finished, so exited() can close the stream while the members exist.
    process_.waitForFinished(-1);
  }
}

AgentStream AgentProcess::events() {
  // The stream is handed out once; later calls get one that is already at its end.
  if (!stream_) return AgentStream::of({});
  AgentStream stream = std::move(*stream_);
  stream_.reset();
  return stream;
}

void AgentProcess::readOutput() {
  QByteArray chunk = process_.readAllStandardOutput();
  // After the finishing line the rest is drained unread, so the program never blocks on a full pipe.
  if (sawFinished_) return;
  buffer_ += chunk;
  qsizetype newline;
  while (!sawFinished_ && (newline = buffer_.indexOf('\n')) >= 0) {
    QByteArray line = buffer_.left(newline);
    buffer_.remove(0, newline + 1);
    if (!line.isEmpty()) deliver(line);
  }
}

void AgentProcess::readErrors() {
  errors_ += process_.readAllStandardError();
  keepTail(errors_);
}

void AgentProcess::deliver(QByteArrayView line) {
  if (!launch_.events) return;
  for (AgentEvent& event : launch_.events(line)) {
    if (event.kind == AgentEvent::Kind::finished) sawFinished_ = true;
    sink_.yield(std::move(event));
  }
  if (sawFinished_) {
    buffer_.clear();
    sink_.finish();
    // A program that goes on after its last word is ended after a grace.
    if (process_.state() != QProcess::NotRunning && !killTimer_.isActive()) killTimer_.start(timing_.finishedGrace);
  }
}

void AgentProcess::exited() {
  // Output may still be unread when the exit is reported, so both channels are emptied before the
  // outcome is judged.
  readOutput();
  readErrors();
  // The last line may lack its newline.
  if (!sawFinished_ && !buffer_.isEmpty()) {
    QByteArray last = std::move(buffer_);
    buffer_.clear();
    deliver(last);
  }
  killTimer_.stop();
  over_ = true;
  if (!sawFinished_) {
    int status = process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    std::optional<AgentFailure> failure;
    if (!stopped_ && status != 0) failure = AgentFailure::reading(child::strictUtf8(errors_));
    sink_.yield(AgentEvent::finished(std::move(failure)));
  }
  sink_.finish();
}

void AgentProcess::stop() {
  QPointer<AgentProcess> self(this);
  // The stream may be dropped on another thread; the call is then queued to this object's own
  // thread, where the process and timer live.
  QMetaObject::invokeMethod(
      this,
      [self] {
        if (self) self->stopHere();
      },
      Qt::AutoConnection);
}

void AgentProcess::stopHere() {
  stopped_ = true;
  if (over_ || process_.state() == QProcess::NotRunning) return;
  child::signalGroup(process_, SIGTERM);
  // A running timer is only ever shortened: with a stop grace of 2000 ms, 800 ms left stay, while
  // 5000 ms left become 2000.
  if (!killTimer_.isActive() || killTimer_.remainingTime() > int(timing_.stopGrace.count()))
    killTimer_.start(timing_.stopGrace);
}

}  // namespace Producer
