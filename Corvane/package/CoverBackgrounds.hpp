#pragma once

#include "MediaJob.hpp"

#include <QString>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace Tandry {
class TandryClient;
}

namespace Corvane {

// What the cover backgrounds job needs of the hosted media service: the start request, the
// job's state, the transfer its files come through and the clock of the waits between answers.
struct CoverBackgrounds {
  struct Ask {
    std::int64_t count = 6;
    QString palette;
    std::optional<QString> show;
    QString title;
  };
  struct Started {
    bool ok = false;
    std::optional<QString> jobId;
    std::optional<QString> refusal;
  };
  using Start = std::function<QCoro::Task<std::expected<Started, MediaJob::Stop>>(Ask)>;

  Start start;
  MediaJob::Ask job;
  std::shared_ptr<Transfer> transfer;
  MediaJob::Clock clock;

  // Over the backend client `client` gives when a call is made (none: every call fails as
  // `network`), the studio's transfers and the steady clock.
  static CoverBackgrounds over(std::function<std::shared_ptr<Tandry::TandryClient>()> client);
  // Over the studio's own backend client.
  static CoverBackgrounds live();
};

}  // namespace Corvane
