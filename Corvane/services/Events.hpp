#pragma once

#include <QJsonObject>
#include <QString>
#include <cstdint>
#include <functional>

namespace Corvane {

class UsageAnalytics;
class EventRecorder;

// The application's product analytics, one function per event. Each names its properties, adds
// "platform": "mac" unless the event names a social platform itself, and hands the event to the
// analytics module. Main thread only; nothing here fails or waits.
namespace Events {

// Where events go: start-up hands them to the backend client's analytics module; until
// something is set they go to the process's recorder (`recorder()`).
void setAnalytics(UsageAnalytics* analytics);
UsageAnalytics& analytics();
EventRecorder& recorder();
// Events are dropped, never kept for later, while `allowed` says no (start-up: while nobody is
// signed in). Without it every event goes out.
void sendOnlyWhile(std::function<bool()> allowed);

void producerStarted(const QString& brain, const QString& job);
void producerFinished(const QString& brain, const QString& job, std::int64_t seconds);
void producerFailed(const QString& brain, const QString& job, const QString& reason);
void signInStarted(const QString& way);
void signInFinished(const QString& way);
void signInFailed(const QString& way, const QString& reason);
void signUpStarted(const QString& way);
void signUpFinished(const QString& way);
void signUpFailed(const QString& way, const QString& reason);
void transcriptStarted(std::int64_t voices, std::int64_t minutes);
void transcriptFinished(std::int64_t voices, std::int64_t minutes, std::int64_t seconds);
void transcriptFailed(const QString& reason);
void coversStarted(std::int64_t count);
void coversFinished(std::int64_t count);
void coversFailed(const QString& reason);
void sceneArtStarted(std::int64_t scenes, bool motion);
void sceneArtFinished(std::int64_t scenes, bool motion);
void sceneArtFailed(const QString& reason, bool motion);
void rebuildStarted(std::int64_t minutes);
void rebuildFinished(std::int64_t minutes, std::int64_t guardedWords);
void rebuildFailed(const QString& reason);
void socialConnectStarted(const QString& platform);
void postScheduled(const QString& platform, bool now);
void postingPlanApproved(std::int64_t posts);

}  // namespace Events

}  // namespace Corvane
