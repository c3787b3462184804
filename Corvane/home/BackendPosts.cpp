/*
 * Supplies the home page's posts by asking the backend through a client fetched at the time of
 * asking. A missing client, an answer without a value and a thrown exception end alike as no rows,
 * which a caller can tell from an empty list of posts.
 */
#include "HomePosts.hpp"

#include "Corvane/Backend/TDBackendBackend.hpp"
#include "SdkTask.hpp"

namespace Corvane::HomePosts {

namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

QCoro::Task<std::optional<std::vector<Row>>> ask(Client client) {
  try {
    const auto shared = client();
    if (!shared) co_return std::nullopt;
    auto asked = Backend::backend(shared).social().posts();
    auto waiting = onMain(std::move(asked));
    const auto answer = co_await std::move(waiting);
    if (!answer) co_return std::nullopt;
    std::vector<Row> rows;
    for (const auto& item : *answer) {
      Row row{text(item.id),    text(item.title),       text(item.caption), text(item.platform),
              text(item.palette), text(item.scheduledAt), text(item.state),   std::nullopt};
      if (item.tiktokAudience) row.tiktokAudience = text(*item.tiktokAudience);
      rows.push_back(std::move(row));
    }
    co_return rows;
  } catch (...) {
    co_return std::nullopt;
  }
}

}  // namespace

Source backend(Client client) {
  // The coroutine takes its client by value, so its copy lasts across the wait even if this
  // function object goes meanwhile.
  return [client = std::move(client)] { return ask(client); };
}

}  // namespace Corvane::HomePosts
