#pragma once

#include "ScheduledPost.hpp"

#include <QCoroTask>
#include <QLocale>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Tandry {
class TandryClient;
}

namespace Corvane::HomePosts {

// One scheduled post as the backend lists it, its texts as they came.
struct Row {
  QString id;
  QString title;
  QString caption;
  QString platform;
  QString palette;
  QString scheduledAt;  // ISO 8601 date and time with its zone
  QString state;
  std::optional<QString> tiktokAudience;
};

// The backend's list of scheduled posts; none when the request failed or was refused.
using Source = std::function<QCoro::Task<std::optional<std::vector<Row>>>()>;
using Client = std::function<std::shared_ptr<Tandry::TandryClient>()>;

inline constexpr std::size_t most = 4;

// The posts going out: the rows neither cancelled nor failed, in the server's order, the first
// four, each with its labels in the locale and the process's time zone. An unknown platform is
// Instagram, an unknown palette midnight, an unknown audience none, a time that does not read now.
std::vector<ScheduledPost> scheduled(const std::vector<Row>& rows, std::int64_t now, const QLocale& locale);
// GET /social/posts through the client's generated social routes, run on the client's executor
// and read back on the main thread.
Source backend(Client client);

}  // namespace Corvane::HomePosts
