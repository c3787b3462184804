/*
 * Writes one thread item as an object of its id and its kind, and reads it back. The kind is
 * stored under a case name, and that name's position in `itemNames` ties together the variant's
 * order, the writing in `toJson` and the switch in `readKind`, so all three must change together.
 * Reading stops at the first failure and returns its text with the enclosing key or case name
 * added.
 */
#include "ProducerItem.hpp"

#include <array>

namespace Corvane {

namespace {

namespace JR = VezuveVor::JsonReader;
using Json = RecordCodec::Json;
template <class T>
using Read = RecordCodec::Read<T>;

// The size follows the variant, so a name too many does not compile, but a name too few leaves an
// empty one at the end. Add the name together with the case.
constexpr std::array<std::string_view, std::variant_size_v<ProducerItem::Kind>> itemNames{"mine", "reply", "change", "note",
                                                                                     "rehearsal"};

Json payload(const ProducerItem::Mine& mine) { return mine.text; }
Json payload(const ProducerItem::Reply& reply) { return reply.text; }
// Serves the cases that have a `toJson` of their own; the two text cases match their exact
// overloads above first.
Json payload(const auto& record) { return record.toJson(); }

Read<ProducerItem::Kind> readKind(const Json& json) {
  VEZUVEVOR_TRY(found, RecordCodec::oneCase(json, itemNames));
  const Json& inner = *found.payload;
  const std::string_view name = itemNames[found.index];
  auto text = [&]() -> Read<std::string> {
    auto read = JR::string(inner, RecordCodec::only);
    if (!read) return std::unexpected(JR::within(name, read.error()));
    return read;
  };
  // `T` appears only in the body and cannot be deduced, which is why the calls below spell out
  // `operator()`.
  auto record = [&]<class T>() -> Read<ProducerItem::Kind> {
    auto read = RecordCodec::member<T>(inner, RecordCodec::only);
    if (!read) return std::unexpected(JR::within(name, read.error()));
    return ProducerItem::Kind{std::move(*read)};
  };
  switch (found.index) {
    case 0: {
      VEZUVEVOR_TRY(mine, text());
      return ProducerItem::Mine{std::move(mine)};
    }
    case 1: {
      VEZUVEVOR_TRY(reply, text());
      return ProducerItem::Reply{std::move(reply)};
    }
    case 2:
      return record.operator()<ProducerChange>();
    case 3:
      return record.operator()<ProducerNote>();
    // `oneCase` returns only positions within `itemNames`, so this label stands for index 4 alone.
    // A further case needs its own label above it.
    default:
      return record.operator()<ProducerRehearsal>();
  }
}

}  // namespace

ProducerItem ProducerItem::make(Kind kind) { return ProducerItem{VezuveVor::UUID::random(), std::move(kind)}; }

RecordCodec::Json ProducerItem::toJson() const {
  Json json = Json::object();
  json["id"] = RecordCodec::uuidText(id);
  // The payload is wrapped twice, first under "_0" and then under the case name: a stopped note
  // becomes {"note": {"_0": {"stopped": {}}}}.
  json["kind"] =
      RecordCodec::tagged(itemNames[kind.index()], RecordCodec::unlabelled(std::visit([](const auto& k) { return payload(k); }, kind)));
  return json;
}

RecordCodec::Read<ProducerItem> ProducerItem::fromJson(const RecordCodec::Json& json) {
  VEZUVEVOR_TRY(object, JR::object(json));
  VEZUVEVOR_TRY(id, RecordCodec::uuid(*object, "id"));
  const Json* kind = JR::member(*object, "kind");
  if (kind == nullptr) return std::unexpected(JR::at("kind", "missing"));
  auto read = readKind(*kind);
  if (!read) return std::unexpected(JR::within("kind", read.error()));
  return ProducerItem{id, std::move(*read)};
}

}  // namespace Corvane
