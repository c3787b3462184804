#pragma once

#include "MediaJob.hpp"

#include <QString>
#include <expected>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace Tandry {
class TandryClient;
}

namespace Corvane::MediaJob {

// One request of a picture job's state from the hosted media service, through the backend client
// `client` gives; no client, a failed call or an error is `Stop::network`. A coroutine of its own,
// holding what it uses by value: a lambda's captures would not outlive the suspensions.
QCoro::Task<std::expected<Answer, Stop>> askJob(std::function<std::shared_ptr<Tandry::TandryClient>()> client,
                                                QString id);

}  // namespace Corvane::MediaJob
