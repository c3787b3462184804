#pragma once
// What a tool call gives back to the agent.
#include <QByteArray>
#include <QString>
#include <optional>

namespace Producer {

struct ProducerToolResult {
  QString text;
  bool failed = false;
  std::optional<QByteArray> image;  // a JPEG picture that goes with the text

  ProducerToolResult() = default;
  explicit ProducerToolResult(QString text, bool failed = false, std::optional<QByteArray> image = std::nullopt)
      : text(std::move(text)), failed(failed), image(std::move(image)) {}

  bool operator==(const ProducerToolResult&) const = default;
};

}  // namespace Producer
