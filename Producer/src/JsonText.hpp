#pragma once
// Reading and writing the JSON lines of the engine and the agent programs: nesting is limited,
// member order is kept as read or built, and writing is compact.
#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace Producer::json {

using Value = nlohmann::ordered_json;

inline constexpr int maxDepth = 128;

// One JSON value, or none when the text does not parse or nests deeper than maxDepth.
std::optional<Value> parse(std::string_view text);
inline std::optional<Value> parse(const QByteArray& text) { return parse(std::string_view(text.data(), text.size())); }

// Compact text, or none when a string is not valid UTF-8.
std::optional<std::string> compact(const Value& value);

// Text of a member that is a string; none otherwise.
std::optional<QString> text(const Value& object, const char* key);
inline QString qstring(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
inline std::string utf8(const QString& s) { return s.toStdString(); }

}  // namespace Producer::json
