/*
 * Describes a tool by name, description and a JSON schema kept as bytes, either given ready-made
 * or built from properties and required names.
 */
#include "Producer/ProducerTool.hpp"

#include "JsonText.hpp"

#include <QStringList>

namespace Producer {

ProducerTool::ProducerTool(QString name, QString description, QByteArray schema)
    : name(std::move(name)), description(std::move(description)), schema(std::move(schema)) {}

ProducerTool::ProducerTool(QString name, QString description, const nlohmann::json& properties,
                           const QStringList& required)
    : name(std::move(name)), description(std::move(description)) {
  // nlohmann::json keeps object members sorted, at every level.
  nlohmann::json object{{"type", "object"}, {"properties", properties}};
  // "required" is left out when no name is given, rather than written as an empty array.
  if (!required.isEmpty()) {
    nlohmann::json names = nlohmann::json::array();
    for (const QString& r : required) names.push_back(r.toStdString());
    object["required"] = std::move(names);
  }
  // dump() throws on strings that are not valid UTF-8; the schema then becomes an empty object.
  try {
    std::string text = object.dump();
    schema = QByteArray(text.data(), qsizetype(text.size()));
  } catch (const nlohmann::json::exception&) {
    schema = QByteArrayLiteral("{}");
  }
}

// Bytes that are not a JSON object yield an object schema without properties.
nlohmann::json ProducerTool::schemaObject() const {
  auto parsed = json::parse(schema);
  if (parsed && parsed->is_object()) return nlohmann::json(*parsed);
  return nlohmann::json{{"type", "object"}, {"properties", nlohmann::json::object()}};
}

}  // namespace Producer
