#pragma once
// What every child program of the agent integration shares: a process group of its own, so that
// signals reach whatever it started too, and the test for a program that can be run.
#include "Producer/Environment.hpp"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>

namespace Producer::child {

// An environment map as QProcess takes it.
QProcessEnvironment systemEnvironment(const Environment& environment);
// The child that `process` starts gets a process group of its own.
void ownGroup(QProcess& process);
// Sends `signal` to the running child's whole group.
void signalGroup(const QProcess& process, int signal);
// Waits until the child has ended (true) or the time is up (false); a negative time waits on.
QCoro::Task<bool> waitForExit(QProcess* process, std::chrono::milliseconds limit);
// A regular file that the current user may execute.
bool isExecutableFile(const QString& path);
// The bytes as text, or an empty text when they are not valid UTF-8.
QString strictUtf8(const QByteArray& bytes);

}  // namespace Producer::child
