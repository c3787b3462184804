#pragma once
// A member of an engine result as the client keeps it.
#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

#include <map>
#include <optional>

namespace Producer {

struct SendableBox {
  enum class Kind { string, integer, boolean, data, present };

  Kind kind = Kind::present;
  QString text;       // string
  qint64 number = 0;  // integer
  bool flag = false;  // boolean
  QByteArray bytes;   // data: JSON text

  using Map = std::map<QString, SendableBox>;

  static SendableBox string(QString v) { return {Kind::string, std::move(v), 0, false, {}}; }
  static SendableBox integer(qint64 v) { return {Kind::integer, {}, v, false, {}}; }
  static SendableBox boolean(bool v) { return {Kind::boolean, {}, 0, v, {}}; }
  static SendableBox data(QByteArray v) { return {Kind::data, {}, 0, false, std::move(v)}; }
  static SendableBox present() { return {Kind::present, {}, 0, false, {}}; }

  // A result as a map: an array as {"array": data}, an object member by member (null left out,
  // nested values and fractions as present), nothing or a bare value as an empty map.
  static Map wrap(const std::optional<nlohmann::ordered_json>& value);
  // The id of an engine request for its answer: an integer, a text, or else 0.
  static nlohmann::ordered_json id(const std::optional<nlohmann::ordered_json>& value);

  bool operator==(const SendableBox&) const = default;
};

}  // namespace Producer
