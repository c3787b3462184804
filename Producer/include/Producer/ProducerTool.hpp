#pragma once
// A studio or web tool as every road to a brain describes it.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

namespace Producer {

struct ProducerTool {
  QString name;
  QString description;
  QByteArray schema;  // JSON text of the arguments' JSON-schema object

  ProducerTool() = default;
  ProducerTool(QString name, QString description, QByteArray schema);
  // Builds {"properties": ..., "required": [...], "type": "object"} written compact with sorted keys;
  // "required" only when names are given; "{}" when the properties cannot be written as JSON.
  ProducerTool(QString name, QString description, const nlohmann::json& properties, const QStringList& required);

  // The schema read as an object; {"properties": {}, "type": "object"} when it is not one.
  nlohmann::json schemaObject() const;

  bool operator==(const ProducerTool&) const = default;
};

}  // namespace Producer
