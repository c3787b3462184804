/*
 * Turns a whole conversation into the bytes of its file and back, with `encode` and `decode`
 * wrapping `toJson` and `fromJson`. Items keep their order in the array, and one unreadable item
 * or field makes the whole read fail.
 */
#include "ProducerThread.hpp"

namespace Corvane {

namespace JR = VezuveVor::JsonReader;

RecordCodec::Json ProducerThread::toJson() const {
  RecordCodec::Json list = RecordCodec::Json::array();
  // The list was just made as an array, which `get_ref` requires; reserving avoids regrowth in
  // long threads.
  list.get_ref<RecordCodec::Json::array_t&>().reserve(items.size());
  for (const auto& item : items) list.push_back(item.toJson());
  RecordCodec::Json json = {{"items", std::move(list)}, {"claudeBegan", claudeBegan}};
  if (claude) json["claude"] = *claude;
  if (codex) json["codex"] = *codex;
  if (ostrel) json["ostrel"] = *ostrel;
  if (hostedChat) json["hostedChat"] = *hostedChat;
  return json;
}

RecordCodec::Read<ProducerThread> ProducerThread::fromJson(const RecordCodec::Json& json) {
  VEZUVEVOR_TRY(object, JR::object(json));
  VEZUVEVOR_TRY(items, JR::records<ProducerItem>(*object, "items"));
  VEZUVEVOR_TRY(began, JR::boolean(*object, "claudeBegan"));
  VEZUVEVOR_TRY(claude, JR::optionalString(*object, "claude"));
  VEZUVEVOR_TRY(codex, JR::optionalString(*object, "codex"));
  VEZUVEVOR_TRY(ostrel, JR::optionalString(*object, "ostrel"));
  VEZUVEVOR_TRY(hosted, JR::optionalString(*object, "hostedChat"));
  // The order is that of the fields: `began` sits between `claude` and `codex`, and the optional
  // strings could be swapped without a compile error.
  return ProducerThread{std::move(items), std::move(claude), began, std::move(codex), std::move(ostrel), std::move(hosted)};
}

RecordCodec::Read<std::string> ProducerThread::encode() const { return RecordCodec::write(toJson()); }

RecordCodec::Read<ProducerThread> ProducerThread::decode(std::string_view bytes) {
  VEZUVEVOR_TRY(json, RecordCodec::parse(bytes));
  return fromJson(json);
}

}  // namespace Corvane
