/*
 * Turns events from Qt JSON into the SDK's values on the caller's thread, then posts them to a
 * strand that hands them to the analytics module. The strand runs one handler at a time in posting
 * order, so events arrive as captured. `Serial` holds the client, the strand and the module, which
 * `module` makes once under a lock.
 */
#include "ClientAnalytics.hpp"

#include "TandryAnalytics/Analytics.hpp"
#include "TandryAnalytics/AppReadings.hpp"

#include "Tandry/Runtime/SharedContext.hpp"

#include <QJsonArray>

#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>

#include <future>
#include <mutex>

namespace Corvane {

namespace {

// GCC 12 at -O2 takes the storage of a JSON value made from a moved object for uninitialized,
// wrongly: every alternative of the value's variant is constructed before it is read.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
Tandry::JSONValue sdkValue(const QJsonValue& value) {
  using Tandry::JSONValue;
  switch (value.type()) {
    case QJsonValue::Bool:
      return JSONValue::boolean(value.toBool());
    // Qt's JSON has one number type, so integers travel as doubles too: exact up to 2^53, rounded
    // beyond.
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
    // Null, and also Undefined, which JSON cannot express.
    default:
      return JSONValue::null();
  }
}
#pragma GCC diagnostic pop

}  // namespace

// Shared with each posted closure, so an event still queued when the `ClientAnalytics` is
// destroyed finds its client and module alive.
struct ClientAnalytics::Serial {
  explicit Serial(std::shared_ptr<Tandry::TandryClient> owner)
      : client(std::move(owner)), queue(boost::asio::make_strand(Tandry::Runtime::sharedExecutor())) {}

  std::shared_ptr<TandryAnalytics::Analytics> module() {
    // The strand and direct callers of `module` can meet here; holding the lock while making keeps
    // it to one module.
    std::lock_guard lock(mutex);
    if (!made && client) {
      // The studio's version, as this build states it, goes with every event.
      TandryAnalytics::setApplicationVersion(std::string(CORVANE_VERSION));
      made = TandryAnalytics::Analytics::of(client);
    }
    // Null without a client; `capture` then drops the event.
    return made;
  }

  std::shared_ptr<Tandry::TandryClient> client;
  boost::asio::strand<Tandry::Runtime::Executor> queue;
  std::mutex mutex;
  std::shared_ptr<TandryAnalytics::Analytics> made;
};

ClientAnalytics::ClientAnalytics(std::shared_ptr<Tandry::TandryClient> client)
    : serial_(std::make_shared<Serial>(std::move(client))) {}

ClientAnalytics::~ClientAnalytics() = default;

std::shared_ptr<TandryAnalytics::Analytics> ClientAnalytics::module() { return serial_->module(); }

void ClientAnalytics::capture(const QString& name, const QJsonObject& properties) {
  TandryAnalytics::Analytics::Properties converted;
  for (auto it = properties.begin(); it != properties.end(); ++it)
    converted[it.key().toStdString()] = sdkValue(it.value());
  boost::asio::post(serial_->queue, [serial = serial_, name = name.toStdString(), converted = std::move(converted)] {
    if (auto analytics = serial->module()) analytics->capture(name, converted);
  });
}

void ClientAnalytics::settle() {
  std::promise<void> handed;
  auto done = handed.get_future();
  // A marker behind the events already posted: once it runs, they have been handed over. Calling
  // this from work on the same strand would wait forever, since the marker could not start.
  boost::asio::post(serial_->queue, [&handed] { handed.set_value(); });
  done.wait();
}

}  // namespace Corvane
