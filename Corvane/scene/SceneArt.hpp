#pragma once

#include "MediaJob.hpp"

#include <QString>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace Tandry {
class TandryClient;
}

namespace Corvane {

// What the scene's drawn-art job needs of the hosted media service: the start of a stills or a
// motion job, the job's state, the transfer its files come through, the clock of the waits
// between answers. Signed out, the view offers the sign-in in its place and nothing is sent.
struct SceneArt {
  struct Line {
    QString beat;
    QString text;
  };
  struct Ask {
    bool motion = false;
    QString title;
    QString palette;
    std::vector<Line> lines;
    std::int64_t seconds = 0;  // motion only
  };
  struct Started {
    bool ok = false;
    std::optional<QString> jobId;
    std::optional<QString> refusal;  // the refusal's text, when it was one
  };
  using Start = std::function<QCoro::Task<std::expected<Started, MediaJob::Stop>>(Ask)>;

  Start start;
  MediaJob::Ask job;
  std::shared_ptr<Transfer> transfer;
  MediaJob::Clock clock;

  // Over the backend client `client` gives when a call is made (none: every call fails as
  // `network`), the studio's transfers and the steady clock.
  static SceneArt over(std::function<std::shared_ptr<Tandry::TandryClient>()> client);
  // Over the studio's own backend client.
  static SceneArt live();
};

}  // namespace Corvane
