#include "Tandry/Consent/Kept.hpp"

#include "Consent/KeptReader.hpp"

#include "Tandry/Text/TandryJSON.hpp"

#include <boost/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace Tandry {

namespace {

using nlohmann::json;
namespace bj = boost::json;

constexpr std::size_t listLimit = 100;

// Reading a document. Its helpers have the plain names (member, text, mark...) that other files'
// helpers have too, so they keep to a namespace of their own.
namespace KeptDecoding {

// Thrown while reading a document that is not the format; decode turns it into none.
struct Unreadable {};

// Thrown by the quick reading for a number whose exact value its double may not hold: the
// document is read again through the exact parser.
struct Inexact {};

// The member, or null when it is absent (an absent member and a null one read alike).
const bj::value& member(const bj::object& object, const char* name) {
  static const bj::value null;
  const auto* found = object.if_contains(name);
  return found ? *found : null;
}

const bj::value& required(const bj::object& object, const char* name) {
  const auto& value = member(object, name);
  if (value.is_null()) throw Unreadable{};
  return value;
}

std::string text(const bj::value& value) {
  if (!value.is_string()) throw Unreadable{};
  return std::string(value.get_string());
}

// A whole number that a 64-bit integer holds. A double (a number written with a fraction or an
// exponent) is whole when it has no fraction; above 2^53 its digits may be lost, so it is read
// from the text by the exact parser.
std::int64_t time(const bj::value& value) {
  if (value.is_int64()) return value.get_int64();
  if (value.is_uint64()) {
    if (value.get_uint64() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) throw Unreadable{};
    return static_cast<std::int64_t>(value.get_uint64());
  }
  if (!value.is_double()) throw Unreadable{};
  const double number = value.get_double();
  constexpr double exact = 9007199254740992.0;  // 2^53
  if (std::isfinite(number) && std::fabs(number) >= exact) throw Inexact{};
  if (!std::isfinite(number) || std::trunc(number) != number) throw Unreadable{};
  return static_cast<std::int64_t>(number);
}

bool flag(const bj::value& value) {
  if (!value.is_bool()) throw Unreadable{};
  return value.get_bool();
}

Stored state(const bj::value& value) {
  if (!value.is_string()) throw Unreadable{};
  auto parsed = storedState(value.get_string());
  if (!parsed) throw Unreadable{};
  return *parsed;
}

const bj::object& objectOf(const bj::value& value) {
  if (!value.is_object()) throw Unreadable{};
  return value.get_object();
}

template <class T, class Read>
std::optional<T> optional(const bj::object& object, const char* name, Read read) {
  const auto& value = member(object, name);
  if (value.is_null()) return std::nullopt;
  return read(value);
}

std::vector<std::string> texts(const bj::value& value) {
  if (!value.is_array()) throw Unreadable{};
  std::vector<std::string> list;
  list.reserve(value.get_array().size());
  for (const auto& element : value.get_array()) list.push_back(text(element));
  return list;
}

// A record of the contract, read by its own decoder from the same value in the exact parser's form.
template <class Record>
Record record(const bj::value& value) {
  auto parsed = TandryJSON::parse(bj::serialize(value));
  if (!parsed) throw Unreadable{};
  try {
    return parsed->get<Record>();
  } catch (...) {
    throw Unreadable{};
  }
}

Entry entry(const bj::value& value) {
  const auto& object = objectOf(value);
  return {state(required(object, "state")),
          text(required(object, "source")),
          time(required(object, "chosenAt")),
          optional<std::string>(object, "textVersion", text),
          optional<std::int64_t>(object, "lastDeniedAt", time),
          optional<bool>(object, "provisional", flag)};
}

Unsent unsentItem(const bj::value& value) {
  const auto& object = objectOf(value);
  return {text(required(object, "key")),
          state(required(object, "state")),
          time(required(object, "chosenAt")),
          optional<std::string>(object, "textVersion", text),
          optional<std::string>(object, "user", text),
          optional<std::string>(object, "device", text),
          optional<bool>(object, "alone", flag)};
}

Mark mark(const bj::value& value) {
  const auto& object = objectOf(value);
  return {flag(required(object, "on")), time(required(object, "w"))};
}

// The document of a parsed value; throws Unreadable or Inexact.
Kept documentOf(const bj::value& value) {
  const auto& object = objectOf(value);
  Kept kept;
  kept.whose = optional<std::string>(object, "whose", text);
  kept.install = optional<std::string>(object, "install", text);
  kept.resetAt = optional<std::int64_t>(object, "resetAt", time);
  // Written in the order of their keys, the entries go in at the end (the parser keeps each key once).
  for (const auto& choice : objectOf(required(object, "choices")))
    kept.choices.emplace_hint(kept.choices.end(), std::string(choice.key()), entry(choice.value()));
  const auto& items = required(object, "unsent");
  if (!items.is_array()) throw Unreadable{};
  for (const auto& item : items.get_array()) kept.unsent.push_back(unsentItem(item));
  kept.done = optional<std::vector<std::string>>(object, "done", texts);
  kept.voided = optional<std::vector<std::string>>(object, "void", texts);
  kept.unvoid = optional<std::vector<std::string>>(object, "unvoid", texts);
  kept.link = optional<std::string>(object, "link", text);
  kept.region = optional<AuthAPI::ConsentRegion>(object, "region", record<AuthAPI::ConsentRegion>);
  kept.keys = optional<std::vector<AuthAPI::ConsentKey>>(object, "keys", [](const bj::value& list) {
    if (!list.is_array()) throw Unreadable{};
    std::vector<AuthAPI::ConsentKey> keys;
    for (const auto& element : list.get_array()) keys.push_back(record<AuthAPI::ConsentKey>(element));
    return keys;
  });
  kept.unknown = optional<Mark>(object, "unknown", mark);
  return kept;
}

// The text as a value by the quick parser, within half the exact parser's nesting limit; none for
// anything the exact parser might read otherwise (a text with \u escapes, which the two may judge
// apart on lone surrogates, a byte order mark, too deep a nesting, or anything not JSON).
std::optional<bj::value> quickly(std::string_view bytes, bj::storage_ptr storage) {
  if (bytes.find("\\u") != std::string_view::npos) return std::nullopt;
  bj::parse_options options;
  options.max_depth = static_cast<std::size_t>(TandryJSON::maxDepth) / 2;
  boost::system::error_code failed;
  auto value = bj::parse(bytes, failed, std::move(storage), options);
  if (failed) return std::nullopt;
  return value;
}

}  // namespace KeptDecoding

template <class T>
void put(json& object, const char* name, const std::optional<T>& value) {
  if (value) object[name] = *value;
}

json written(const Entry& entry) {
  json object = {{"state", rawValue(entry.state)}, {"source", entry.source}, {"chosenAt", entry.chosenAt}};
  put(object, "textVersion", entry.textVersion);
  put(object, "lastDeniedAt", entry.lastDeniedAt);
  put(object, "provisional", entry.provisional);
  return object;
}

json written(const Unsent& item) {
  json object = {{"key", item.key}, {"state", rawValue(item.state)}, {"chosenAt", item.chosenAt}};
  put(object, "textVersion", item.textVersion);
  put(object, "user", item.user);
  put(object, "device", item.device);
  put(object, "alone", item.alone);
  return object;
}

std::string holderOf(const std::optional<std::string>& whose, const std::optional<std::string>& install) {
  return whose ? "user:" + *whose : "device:" + install.value_or("");
}

}  // namespace

std::string_view rawValue(Stored state) {
  switch (state) {
    case Stored::granted: return "granted";
    case Stored::denied: return "denied";
    case Stored::unset: break;
  }
  return "unset";
}

std::optional<Stored> storedState(std::string_view raw) {
  if (raw == "granted") return Stored::granted;
  if (raw == "denied") return Stored::denied;
  if (raw == "unset") return Stored::unset;
  return std::nullopt;
}

std::string Unsent::holder() const { return user ? "user:" + *user : "device:" + device.value_or(""); }

std::string Unsent::signature() const {
  return (user ? *user : "device:" + device.value_or("")) + "|" + key + "|" + std::string(rawValue(state)) + "|" +
         std::to_string(chosenAt);
}

std::string entrySignature(const std::string& key, const Entry& entry) {
  return key + "|" + std::string(entry.isProvisional() ? "provisional" : rawValue(entry.state)) + "|" +
         std::to_string(entry.chosenAt);
}

std::vector<std::string> recentUnique(const std::vector<std::string>& texts) {
  std::unordered_set<std::string_view> seen;
  std::vector<std::string> kept;
  for (const auto& text : texts)
    if (seen.insert(text).second) kept.push_back(text);
  if (kept.size() > listLimit) kept.erase(kept.begin(), kept.end() - static_cast<std::ptrdiff_t>(listLimit));
  return kept;
}

std::vector<Unsent> tidyUnsent(const std::vector<Unsent>& items) {
  std::unordered_map<std::string, std::size_t> first;
  std::vector<Unsent> kept;
  for (const auto& item : items) {
    auto [found, fresh] = first.try_emplace(item.signature(), kept.size());
    if (fresh)
      kept.push_back(item);
    else if (item.alone.value_or(false))
      kept[found->second].alone = true;
  }
  std::ranges::stable_sort(kept, {}, &Unsent::chosenAt);
  return kept;
}

std::set<std::string> liveVoids(const std::vector<std::string>& voided, const std::vector<std::string>& unvoid) {
  std::set<std::string> live(voided.begin(), voided.end());
  for (const auto& text : unvoid) live.erase(text);
  return live;
}

std::vector<std::string> choiceLines(const std::map<std::string, Entry>& choices) {
  std::vector<std::string> lines;
  for (const auto& [key, entry] : choices) lines.push_back(entrySignature(key, entry));
  return lines;
}

std::vector<std::string> chosenKeys(const std::map<std::string, Entry>& choices) {
  std::vector<std::string> keys;
  for (const auto& [key, _] : choices) keys.push_back(key);
  return keys;
}

std::string Kept::holder() const { return holderOf(whose, install); }

const Entry* Kept::effectiveEntry(const std::string& key) const {
  auto found = choices.find(key);
  if (found == choices.end() || !isEffective(found->second)) return nullptr;
  return &found->second;
}

std::string Kept::encode() const {
  json object = json::object();
  put(object, "whose", whose);
  put(object, "install", install);
  put(object, "resetAt", resetAt);
  json entries = json::object();
  for (const auto& [key, entry] : choices) entries[key] = written(entry);
  object["choices"] = std::move(entries);
  json items = json::array();
  for (const auto& item : unsent) items.push_back(written(item));
  object["unsent"] = std::move(items);
  put(object, "done", done);
  put(object, "void", voided);
  put(object, "unvoid", unvoid);
  put(object, "link", link);
  put(object, "region", region);
  put(object, "keys", keys);
  if (unknown) object["unknown"] = {{"on", unknown->on}, {"w", unknown->w}};
  // Slashes only ever stand inside strings, so escaping every one of them escapes the strings'.
  auto compact = object.dump(-1, ' ', false, json::error_handler_t::replace);
  std::string escaped;
  escaped.reserve(compact.size());
  for (char c : compact) {
    if (c == '/') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

std::optional<Kept> Kept::decode(std::string_view bytes) {
  // A document as this SDK writes it is read straight from its text.
  if (auto plain = readPlainKept(bytes)) return plain;
  // Most others are read by the quick parser; any other, or one holding a number it may not
  // read exactly, by the exact one, whose answer stands.
  bj::monotonic_resource arena;
  if (auto value = KeptDecoding::quickly(bytes, &arena)) {
    try {
      return KeptDecoding::documentOf(*value);
    } catch (const KeptDecoding::Unreadable&) {
      return std::nullopt;
    } catch (const KeptDecoding::Inexact&) {
    }
  }
  auto parsed = TandryJSON::parse(bytes);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  bj::parse_options options;
  options.max_depth = static_cast<std::size_t>(TandryJSON::maxDepth) * 2;
  boost::system::error_code failed;
  auto value = bj::parse(parsed->dump(-1, ' ', false, json::error_handler_t::replace), failed, &arena, options);
  if (failed) return std::nullopt;
  try {
    return KeptDecoding::documentOf(value);
  } catch (const KeptDecoding::Unreadable&) {
    return std::nullopt;
  } catch (const KeptDecoding::Inexact&) {
    return std::nullopt;
  }
}

}  // namespace Tandry
