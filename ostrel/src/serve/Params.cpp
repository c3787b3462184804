/*
 * Turns JSON params into typed records, with small readers that give back either a value or a
 * Problem. A read function such as readMessage binds keys to the members of a local record through
 * field(), then record() walks the JSON and calls the matching readers, which write straight into
 * those members. The first problem ends the reading, and the half-filled record is dropped. The
 * order of a field table matters, since it is also the order of the values when params come as an
 * array.
 */
#include "serve/Params.hpp"

#include "serve/Texts.hpp"
#include "util/Json.hpp"

#include <charconv>
#include <functional>

namespace ostrel::serve {

using nlohmann::json;

namespace {

// A reading problem, in the reader's words.
struct Problem {
  std::string text;
};

template <typename T>
using Read = std::expected<T, Problem>;

// Names the value that was found, for the middle of an "invalid type" message. Scalars show their
// value, while arrays and objects are named by kind only, however large they are.
std::string unexpected(const json& v) {
  switch (v.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case json::value_t::number_integer:
      return "integer `" + std::to_string(v.get<std::int64_t>()) + "`";
    case json::value_t::number_unsigned:
      return "integer `" + std::to_string(v.get<std::uint64_t>()) + "`";
    case json::value_t::number_float: {
      std::string text = util::compact(v);
      return "floating point `" + text + "`";
    }
    case json::value_t::string:
      return "string " + util::quoted(v.get_ref<const std::string&>());
    case json::value_t::array:
      return "sequence";
    case json::value_t::object:
      return "map";
    default:
      return "unit value";
  }
}

// The number 7 where a string belongs gives "invalid type: integer `7`, expected a string".
Problem invalidType(const json& v, const std::string& expected) {
  return Problem{"invalid type: " + unexpected(v) + ", expected " + expected};
}

Read<std::string> string(const json& v) {
  if (!v.is_string()) return std::unexpected(invalidType(v, "a string"));
  return v.get<std::string>();
}

// Null counts as not given and succeeds with an empty optional; other values that are not strings
// are refused.
Read<std::optional<std::string>> optionalString(const json& v) {
  if (v.is_null()) return std::optional<std::string>{};
  auto s = string(v);
  if (!s) return std::unexpected(s.error());
  return std::optional<std::string>(*s);
}

Read<bool> boolean(const json& v) {
  if (!v.is_boolean()) return std::unexpected(invalidType(v, "a boolean"));
  return v.get<bool>();
}

// Null gives an empty optional. The JSON library keeps signed and unsigned integers as separate
// kinds, so both are tried: 5 passes either way, while -5 has the right kind but the wrong range
// and gets "invalid value" rather than "invalid type".
Read<std::optional<std::uint64_t>> optionalU64(const json& v) {
  if (v.is_null()) return std::optional<std::uint64_t>{};
  if (v.is_number_unsigned()) return std::optional<std::uint64_t>(v.get<std::uint64_t>());
  if (v.is_number_integer()) {
    auto value = v.get<std::int64_t>();
    if (value < 0)
      return std::unexpected(Problem{"invalid value: integer `" + std::to_string(value) + "`, expected u64"});
    return std::optional<std::uint64_t>(static_cast<std::uint64_t>(value));
  }
  return std::unexpected(invalidType(v, "u64"));
}

// One item that is not a string refuses the whole list; an empty array gives an empty list.
Read<std::vector<std::string>> strings(const json& v) {
  if (!v.is_array()) return std::unexpected(invalidType(v, "a sequence"));
  std::vector<std::string> out;
  for (const auto& item : v) {
    auto s = string(item);
    if (!s) return std::unexpected(s.error());
    out.push_back(std::move(*s));
  }
  return out;
}

// One field of a record: its key, whether it must be given, and how its value is read.
struct Field {
  const char* key;
  bool required;
  std::function<std::optional<Problem>(const json&)> read;
};

// Reads a record by key (object) or by position (array); other values are refused.
std::optional<Problem> record(const json& v, const std::string& name, const std::vector<Field>& fields) {
  if (v.is_object()) {
    // Members are read in key order, then missing fields are named in field order.
    for (const auto& [key, value] : v.items()) {
      // A key that matches no field is passed over without a problem. Because key order decides,
      // {"text":1,"session":2} is refused for session first.
      for (const auto& field : fields)
        if (key == field.key)
          if (auto problem = field.read(value)) return problem;
    }
    // A key given as null is not missing: its reader has already judged it above.
    for (const auto& field : fields)
      if (field.required && !v.contains(field.key)) return Problem{std::string("missing field `") + field.key + "`"};
    return std::nullopt;
  }
  if (v.is_array()) {
    std::size_t count = fields.size();
    std::string expected =
        "struct " + name + " with " + std::to_string(count) + (count == 1 ? " element" : " elements");
    // Places missing at the end are fine for optional fields. For Message, ["a"] lacks the
    // required text and gives "invalid length 1, expected struct Message with 3 elements", whereas
    // ["a","hi"] passes and leaves model empty.
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i >= v.size()) {
        if (fields[i].required) return Problem{"invalid length " + std::to_string(v.size()) + ", expected " + expected};
        continue;
      }
      if (auto problem = fields[i].read(v[i])) return problem;
    }
    // Unlike unknown keys in an object, extra array values are refused, but only after the known
    // places were read, so a wrong type among those is reported first.
    if (v.size() > fields.size())
      return Problem{"invalid length " + std::to_string(v.size()) + ", expected fewer elements in array"};
    return std::nullopt;
  }
  return invalidType(v, "struct " + name);
}

template <typename T, typename F>
Field field(const char* key, bool required, T& target, F reader) {
  // The lambda keeps a reference to target, so the Field must not be used once the record it fills
  // is gone. target is assigned only after the reader has succeeded.
  return Field{key, required, [&target, reader](const json& v) -> std::optional<Problem> {
                 auto value = reader(v);
                 if (!value) return value.error();
                 target = std::move(*value);
                 return std::nullopt;
               }};
}

Read<tools::ToolSpec> toolSpec(const json& v) {
  tools::ToolSpec spec;
  bool haveSchema = false;
  std::vector<Field> fields{
      field("name", true, spec.name, string),
      field("description", true, spec.description, string),
      Field{"schema", true,
            [&](const json& value) -> std::optional<Problem> {
              // Any JSON value is taken as the schema, null included; only leaving it out is
              // refused.
              spec.schema = value;
              haveSchema = true;
              return std::nullopt;
            }},
  };
  if (auto problem = record(v, "ToolSpec", fields)) return std::unexpected(*problem);
  (void)haveSchema;
  return spec;
}

Read<std::vector<tools::ToolSpec>> toolSpecs(const json& v) {
  if (!v.is_array()) return std::unexpected(invalidType(v, "a sequence"));
  std::vector<tools::ToolSpec> out;
  for (const auto& item : v) {
    auto spec = toolSpec(item);
    if (!spec) return std::unexpected(spec.error());
    out.push_back(std::move(*spec));
  }
  return out;
}

Read<ApiOptions> apiOptions(const json& v) {
  ApiOptions options;
  std::vector<Field> fields{field("url", false, options.url, optionalString),
                            field("key", false, options.key, optionalString),
                            field("context", false, options.context, optionalU64)};
  if (auto problem = record(v, "ApiOptions", fields)) return std::unexpected(*problem);
  return options;
}

// Only an object will do here, since its keys are the provider names, but an entry may be given by
// position: {"p":["u",null,5]} sets url to "u", leaves key empty and sets context to 5.
Read<std::map<std::string, ApiOptions>> providerMap(const json& v) {
  if (!v.is_object()) return std::unexpected(invalidType(v, "a map"));
  std::map<std::string, ApiOptions> out;
  for (const auto& [name, item] : v.items()) {
    auto options = apiOptions(item);
    if (!options) return std::unexpected(options.error());
    out[name] = std::move(*options);
  }
  return out;
}

// Adds the opening that the public record readers share; readToolSpecs leaves it out and hands
// back the bare description.
Error refused(const Problem& problem) { return Error::message(texts::unreadable + problem.text); }

}  // namespace

std::expected<Start, Error> readStart(const json& params) {
  Start start;
  std::vector<Field> fields{field("providers", false, start.providers, providerMap),
                            field("dataDir", false, start.dataDir, optionalString)};
  if (auto problem = record(params, "Start", fields)) return std::unexpected(refused(*problem));
  return start;
}

// No field is required, so {} and [] both succeed with the defaults of SessionOptions. Null is
// accepted for model and instructions, but refused for folder, the lists and the flags.
std::expected<SessionOptions, Error> readSessionOptions(const json& params) {
  SessionOptions options;
  std::vector<Field> fields{
      field("folder", false, options.folder, string),
      field("model", false, options.model, optionalString),
      field("fallback", false, options.fallback, strings),
      field("helpers", false, options.helpers, strings),
      field("instructions", false, options.instructions, optionalString),
      field("confirm", false, options.confirm, boolean),
      field("network", false, options.network, boolean),
      field("tools", false, options.tools, toolSpecs),
  };
  if (auto problem = record(params, "SessionOptions", fields)) return std::unexpected(refused(*problem));
  return options;
}

std::expected<Named, Error> readNamed(const json& params) {
  Named named;
  std::vector<Field> fields{field("session", true, named.session, string)};
  if (auto problem = record(params, "Named", fields)) return std::unexpected(refused(*problem));
  return named;
}

std::expected<Message, Error> readMessage(const json& params) {
  Message message;
  std::vector<Field> fields{field("session", true, message.session, string), field("text", true, message.text, string),
                            field("model", false, message.model, optionalString)};
  if (auto problem = record(params, "Message", fields)) return std::unexpected(refused(*problem));
  return message;
}

std::expected<Resume, Error> readResume(const json& params) {
  Resume resume;
  std::vector<Field> fields{field("session", true, resume.session, string),
                            field("tools", false, resume.tools, toolSpecs)};
  if (auto problem = record(params, "Resume", fields)) return std::unexpected(refused(*problem));
  return resume;
}

std::expected<std::vector<tools::ToolSpec>, std::string> readToolSpecs(const json& value) {
  auto specs = toolSpecs(value);
  if (!specs) return std::unexpected(specs.error().text);
  return *specs;
}

}  // namespace ostrel::serve
