#pragma once
// A chat-completions provider handed to the engine in "start".
#include <QString>
#include <optional>

namespace Producer {

struct OstrelAPIProvider {
  QString url;
  std::optional<QString> key;
  std::optional<qint64> context;

  bool operator==(const OstrelAPIProvider&) const = default;
};

}  // namespace Producer
