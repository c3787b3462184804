/*
 * Carries the service's four calls to the backend and turns the answers into the service's own
 * types. Each call asks client_() for the client, starts the request, hands it to onMain and
 * awaits the result. In ask, start and get, a refused request goes through failure() and a thrown
 * exception through thrown(), so callers see both as the error side of Result. cancel reports
 * nothing either way.
 */
#include "BackendTranscripts.hpp"

#include "Corvane/Backend/TDBackendBackend.hpp"
#include "SdkTask.hpp"

namespace Corvane {

namespace {

using Failure = TranscriptService::Failure;

QString text(const std::string& value) { return QString::fromStdString(value); }

// The dereferenced value is a plain std::string, so the inner call picks the overload above and
// does not recurse.
std::optional<QString> text(const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  return text(*value);
}

template <typename Answer>
TranscriptService::Job job(const Answer& answer) {
  // The values are matched to Job's fields by position, so their order here must follow the order
  // of the fields in Job.
  return {text(answer.id), text(answer.state), text(answer.answerUrl), text(answer.failure)};
}

// A route's error as the job tells them apart: no answer at all, a declared case, or a code.
template <typename Error>
Failure failure(const Error& error) {
  // The first three cases are settled by their kind alone. Only other leaves the switch, because
  // its meaning lies in the error it carries.
  switch (error.kind()) {
    case Backend::FailureCase::conflict:
      return {Failure::Kind::conflict, QStringLiteral("conflict")};
    case Backend::FailureCase::notFound:
      return {Failure::Kind::notFound, QStringLiteral("not_found")};
    case Backend::FailureCase::forbidden:
      return {Failure::Kind::other, QStringLiteral("forbidden")};
    case Backend::FailureCase::other:
      break;
  }
  const Tandro::BackendError* other = error.other();
  if (!other) return {Failure::Kind::other, QStringLiteral("unknown")};
  // Network trouble gets its own kind, while the code's text is passed on in both branches.
  if (other->kind() == Tandro::BackendError::Case::network) return {Failure::Kind::network, text(other->code())};
  return {Failure::Kind::other, text(other->code())};
}

// An exception reads the same to the caller as an error that carries no details.
Failure thrown() { return {Failure::Kind::other, QStringLiteral("unknown")}; }

}  // namespace

QCoro::Task<TranscriptService::Result<TranscriptService::Asked>> BackendTranscripts::ask(
    std::int64_t seconds, std::optional<QString> language) {
  try {
    Backend::TranscriptsAskRequest request;
    request.seconds = seconds;
    // Without a language the field stays unset, which differs from sending an empty string.
    if (language) request.language = language->toStdString();
    auto asked = Backend::backend(client_()).transcripts().ask(std::move(request));
    auto waiting = onMain(std::move(asked));
    const auto answer = co_await std::move(waiting);
    if (!answer) co_return std::unexpected(failure(answer.error()));
    co_return Asked{text(answer->id), text(answer->uploadUrl)};
  } catch (...) {
    co_return std::unexpected(thrown());
  }
}

// The id is taken by value because a coroutine keeps its parameters in its own frame; a reference
// could dangle once the call is suspended.
QCoro::Task<TranscriptService::Result<TranscriptService::Job>> BackendTranscripts::start(QString id) {
  try {
    auto asked = Backend::backend(client_()).transcripts().start(id.toStdString());
    auto waiting = onMain(std::move(asked));
    const auto answer = co_await std::move(waiting);
    if (!answer) co_return std::unexpected(failure(answer.error()));
    co_return job(*answer);
  } catch (...) {
    co_return std::unexpected(thrown());
  }
}

QCoro::Task<TranscriptService::Result<TranscriptService::Job>> BackendTranscripts::get(QString id) {
  try {
    auto asked = Backend::backend(client_()).transcripts().get(id.toStdString());
    auto waiting = onMain(std::move(asked));
    const auto answer = co_await std::move(waiting);
    if (!answer) co_return std::unexpected(failure(answer.error()));
    co_return job(*answer);
  } catch (...) {
    co_return std::unexpected(thrown());
  }
}

// Both the answer and any exception are dropped, so a caller cannot learn from this whether the
// cancel arrived.
QCoro::Task<> BackendTranscripts::cancel(QString id) {
  try {
    auto asked = Backend::backend(client_()).transcripts().cancel(id.toStdString());
    auto waiting = onMain(std::move(asked));
    (void)co_await std::move(waiting);
  } catch (...) {
  }
}

}  // namespace Corvane
