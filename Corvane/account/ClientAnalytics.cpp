#include "ClientAnalytics.hpp"

#include "TandryAnalytics/Analytics.hpp"
#include "TandryAnalytics/AppReadings.hpp"

#include <QJsonArray>

namespace Corvane {

namespace {

Tandry::JSONValue sdkValue(const QJsonValue& value) {
  using Tandry::JSONValue;
  switch (value.type()) {
    case QJsonValue::Bool:
      return JSONValue::boolean(value.toBool());
    case QJsonValue::Double:
      return JSONValue::number(value.toDouble());
    case QJsonValue::String:
      return JSONValue::string(value.toString().toStdString());
    case QJsonValue::Array: {
      JSONValue::Array items;
      for (const auto& item : value.toArray()) items.push_back(sdkValue(item));
      return JSONValue::array(std::move(items));
    }
    case QJsonValue::Object: {
      JSONValue::Object members;
      const auto object = value.toObject();
      for (auto it = object.begin(); it != object.end(); ++it) members[it.key().toStdString()] = sdkValue(it.value());
      return JSONValue::object(std::move(members));
    }
    default:
      return JSONValue::null();
  }
}

}  // namespace

ClientAnalytics::ClientAnalytics(std::shared_ptr<Tandry::TandryClient> client) : client_(std::move(client)) {}

ClientAnalytics::~ClientAnalytics() = default;

std::shared_ptr<TandryAnalytics::Analytics> ClientAnalytics::module() {
  if (!module_ && client_) {
    // The studio's version, as this build states it, goes with every event.
    TandryAnalytics::setApplicationVersion(std::string(CORVANE_VERSION));
    module_ = TandryAnalytics::Analytics::of(client_);
  }
  return module_;
}

void ClientAnalytics::capture(const QString& name, const QJsonObject& properties) {
  auto analytics = module();
  if (!analytics) return;
  TandryAnalytics::Analytics::Properties converted;
  for (auto it = properties.begin(); it != properties.end(); ++it)
    converted[it.key().toStdString()] = sdkValue(it.value());
  analytics->capture(name.toStdString(), converted);
}

}  // namespace Corvane
