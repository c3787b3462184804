/*
 * Answers ask, start and get from one queue of results per route, after writing the request to
 * calls, so a test can check both the outcomes and the order of requests. A test pushes its
 * results before the job asks. A request that finds its queue empty fails with kind other and the
 * message "script". cancel has no script and just records.
 */
#pragma once
// A scripted transcription service for the job's tests.
#include "TranscriptService.hpp"

#include <QStringList>
#include <deque>

namespace TranscribeTesting {

using namespace Qt::StringLiterals;
using Corvane::TranscriptService;
using Failure = TranscriptService::Failure;

// The service's four routes, answering from scripts and keeping what they were asked.
struct ScriptedService : TranscriptService {
  std::deque<Result<Asked>> asks;
  std::deque<Result<Job>> starts;
  std::deque<Result<Job>> gets;
  QStringList calls;
  std::optional<QString> language;

  QCoro::Task<Result<Asked>> ask(std::int64_t seconds, std::optional<QString> asked) override {
    calls.append(u"ask %1"_s.arg(seconds));
    language = asked;
    co_return next(asks, Result<Asked>(std::unexpected(Failure{Failure::Kind::other, u"script"_s})));
  }
  QCoro::Task<Result<Job>> start(QString id) override {
    calls.append(u"start "_s + id);
    co_return next(starts, Result<Job>(std::unexpected(Failure{Failure::Kind::other, u"script"_s})));
  }
  QCoro::Task<Result<Job>> get(QString id) override {
    calls.append(u"get "_s + id);
    co_return next(gets, Result<Job>(std::unexpected(Failure{Failure::Kind::other, u"script"_s})));
  }
  QCoro::Task<> cancel(QString id) override {
    calls.append(u"cancel "_s + id);
    co_return;
  }
  // Takes the front answer off the queue, so each is given once, in the order pushed.
  template <typename T>
  static T next(std::deque<T>& script, T otherwise) {
    if (script.empty()) return otherwise;
    T value = std::move(script.front());
    script.pop_front();
    return value;
  }
};

}  // namespace TranscribeTesting
