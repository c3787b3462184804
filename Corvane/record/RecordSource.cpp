/*
 * Turns the list of record sources into JSON settings bytes and back, and a single source into the
 * input a capture rig opens. Reading goes from remembered() through fromJson(), which checks every
 * entry and passes the first error up as text, and remembered() turns such an error into an empty
 * list. Writing goes from remember() through json(). choosing() edits a list it is given by value
 * and returns it, leaving the storing to the caller.
 */
#include "RecordSource.hpp"

#include "SourceChoices.hpp"

#include "VezuveVor/base/JsonReader.hpp"
#include "StudioSettings.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace Corvane {

namespace {

using Json = nlohmann::json;
namespace Reader = VezuveVor::JsonReader;

const QString settingKey = QStringLiteral("recordSources");

// QUuid writes lower case, hence toUpper(). Without braces the text has 36 characters, the length
// sourceFrom() insists on.
std::string idText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper().toStdString(); }

std::expected<RecordSource::Origin, std::string> originFrom(const Json& json) {
  auto object = Reader::object(json);
  if (!object) return std::unexpected(Reader::within("origin", object.error()));
  const Json* device = json.contains("device") ? &json["device"] : nullptr;
  const Json* app = json.contains("app") ? &json["app"] : nullptr;
  // The two tests are equal when both keys are there or neither is, so exactly one kind of origin
  // gets through.
  if ((device == nullptr) == (app == nullptr)) return std::unexpected("origin: Invalid number of keys found, expected one.");
  if (device != nullptr) {
    if (!device->is_object()) return std::unexpected("origin.device: expected an object");
    VEZUVEVOR_TRY(uid, Reader::string(*device, "uid"));
    VEZUVEVOR_TRY(channel, Reader::int64(*device, "channel"));
    VEZUVEVOR_TRY(line, Reader::boolean(*device, "line"));
    return RecordSource::Device{std::move(uid), channel, line};
  }
  if (!app->is_object()) return std::unexpected("origin.app: expected an object");
  VEZUVEVOR_TRY(ids, Reader::strings(*app, "bundleIDs"));
  return RecordSource::App{std::move(ids)};
}

std::expected<RecordSource, std::string> sourceFrom(const Json& json) {
  auto object = Reader::object(json);
  if (!object) return std::unexpected(object.error());
  VEZUVEVOR_TRY(id, Reader::string(json, "id"));
  const QUuid uuid = QUuid::fromString(QString::fromStdString(id));
  // QUuid also reads the form in braces, which has 38 characters, so the length is checked as
  // well. Malformed text gives a null id, and so does the all-zero UUID; both are refused.
  if (id.size() != 36 || uuid.isNull()) return std::unexpected("id: not a UUID");
  VEZUVEVOR_TRY(name, Reader::optionalString(json, "name"));
  const Json* origin = Reader::member(json, "origin");
  if (origin == nullptr) return std::unexpected("origin: missing");
  VEZUVEVOR_TRY(made, originFrom(*origin));
  VEZUVEVOR_TRY(label, Reader::string(json, "label"));
  return RecordSource{uuid, std::move(name), std::move(made), std::move(label)};
}

}  // namespace

std::string RecordSource::key(const Origin& origin) {
  if (const auto* device = std::get_if<Device>(&origin)) return "device " + device->uid + " " + std::to_string(device->channel);
  const auto& ids = std::get<App>(origin).bundleIDs;
  // For a program the first identifier alone decides, so a stored list of helpers that differs
  // does not make it another input.
  return "app " + (ids.empty() ? std::string() : ids.front());
}

AudioCore::InputRig::Input RecordSource::input() const {
  // A device needs no process list, so the running programs are looked up for a program's source
  // only.
  if (const auto* device = std::get_if<Device>(&origin)) return AudioCore::InputRig::Input::device(device->uid, device->channel);
  return input(AudioCore::AudioProcess::all());
}

AudioCore::InputRig::Input RecordSource::input(const std::vector<AudioCore::AudioProcess>& running) const {
  if (const auto* device = std::get_if<Device>(&origin)) return AudioCore::InputRig::Input::device(device->uid, device->channel);
  std::vector<std::string> ids = std::get<App>(origin).bundleIDs;
  const std::string first = ids.empty() ? std::string() : ids.front();
  if (ids.empty()) ids.push_back(first);
  // The stored identifiers keep their places and new family members follow, each once: stored a,
  // a.helper with a, a.gpu running gives a, a.helper, a.gpu. Helpers that started after the
  // program was chosen are captured this way.
  for (auto& member : SourceChoices::bundleIDs(first, running))
    if (std::find(ids.begin(), ids.end(), member) == ids.end()) ids.push_back(std::move(member));
  return AudioCore::InputRig::Input::app(std::move(ids));
}

std::string RecordSource::json(const std::vector<RecordSource>& sources) {
  Json list = Json::array();
  for (const auto& source : sources) {
    Json origin;
    if (const auto* device = std::get_if<Device>(&source.origin))
      origin["device"] = {{"uid", device->uid}, {"channel", device->channel}, {"line", device->line}};
    else
      origin["app"] = {{"bundleIDs", std::get<App>(source.origin).bundleIDs}};
    Json item = {{"id", idText(source.id)}, {"origin", std::move(origin)}, {"label", source.label}};
    // An unnamed source gets no key at all rather than a null.
    if (source.name) item["name"] = *source.name;
    list.push_back(std::move(item));
  }
  // Invalid UTF-8 in a device's name must not throw at the caller: it is replaced.
  return list.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::expected<std::vector<RecordSource>, std::string> RecordSource::fromJson(std::string_view bytes) {
  VEZUVEVOR_TRY(json, Reader::parse(bytes));
  if (!json.is_array()) return std::unexpected("expected an array");
  std::vector<RecordSource> sources;
  for (std::size_t i = 0; i < json.size(); ++i) {
    auto source = sourceFrom(json[i]);
    // The index goes into the error, so the message tells which entry of the list failed.
    if (!source) return std::unexpected(Reader::within("", i, source.error()));
    sources.push_back(std::move(*source));
  }
  return sources;
}

std::vector<RecordSource> RecordSource::remembered() {
  const QVariant value = StudioSettings().value(settingKey);
  // A key never written gives an invalid QVariant, which fails this test too, so a first run
  // starts with an empty list.
  if (value.typeId() != QMetaType::QByteArray) return {};
  const QByteArray bytes = value.toByteArray();
  auto sources = fromJson(std::string_view(bytes.constData(), std::size_t(bytes.size())));
  return sources ? std::move(*sources) : std::vector<RecordSource>{};
}

void RecordSource::remember(const std::vector<RecordSource>& sources) {
  const std::string bytes = json(sources);
  StudioSettings().setValue(settingKey, QByteArray(bytes.data(), qsizetype(bytes.size())));
}

std::vector<RecordSource> RecordSource::choosing(std::vector<RecordSource> sources,
                                                 const AudioCore::AudioDevice& microphone) {
  const Device chosen{microphone.uid, 0, false};
  const auto* first = sources.empty() ? nullptr : std::get_if<Device>(&sources.front().origin);
  // The first source is changed in place only when it is a microphone, and it keeps its id and the
  // user's name. An empty list, a program or an interface input in front gets a new source before
  // it instead.
  if (first != nullptr && !first->line) {
    sources.front().origin = chosen;
    sources.front().label = microphone.name;
  } else {
    sources.insert(sources.begin(), RecordSource{QUuid::createUuid(), std::nullopt, chosen, microphone.name});
  }
  // The whole origin is compared, the line flag included, so an interface input of the same device
  // stays in the list.
  const auto sameMicrophone = [&](const RecordSource& source) {
    const auto* device = std::get_if<Device>(&source.origin);
    return device != nullptr && *device == chosen;
  };
  // The list has at least one entry by now, so begin() + 1 is valid, and the search must skip the
  // first entry because it matches too. Choosing B in a list of microphone A, a program and
  // microphone B leaves B, under A's id and name, and the program.
  sources.erase(std::remove_if(sources.begin() + 1, sources.end(), sameMicrophone), sources.end());
  return sources;
}

}  // namespace Corvane
