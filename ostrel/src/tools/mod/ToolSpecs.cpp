/*
 * Builds the list of engine tools as names, descriptions and JSON schemas for their arguments. The
 * small helpers put together the schema objects, and engineSpecs() picks the shell wording and the
 * presence of the helper tool from its parameters. The names must match those Toolbox::run()
 * dispatches on.
 */
#include "tools/Texts.hpp"
#include "tools/mod/Toolbox.hpp"
#include "tools/shell/ShellTool.hpp"

namespace ostrel::tools {
namespace {

using nlohmann::json;

// An empty description is left out altogether: property("integer") gives just {"type": "integer"}.
json property(const char* type, std::string_view description = {}) {
  json p = {{"type", type}};
  if (!description.empty()) p["description"] = std::string(description);
  return p;
}

// properties maps each argument name to its property() object. With nothing required the
// "required" key is omitted, as happens for list.
json schema(json properties, std::vector<std::string> required) {
  json s = {{"type", "object"}, {"properties", std::move(properties)}};
  if (!required.empty()) s["required"] = std::move(required);
  return s;
}

ToolSpec spec(const char* name, std::string_view description, json schemaValue) {
  return ToolSpec{name, std::string(description), std::move(schemaValue)};
}

}  // namespace

std::vector<ToolSpec> engineSpecs(sandbox::Sandbox sandbox, bool network, bool withHelper) {
  json path = property("string", text::sharedPath);
  std::vector<ToolSpec> out;
  // offset and limit are the names files::read() looks up first; the other spellings it accepts
  // are not advertised here.
  out.push_back(
      spec("read", text::readDescription,
           schema({{"path", path}, {"offset", property("integer")}, {"limit", property("integer")}}, {"path"})));
  out.push_back(spec("list", text::listDescription, schema({{"path", path}}, {})));
  out.push_back(spec("search", text::searchDescription,
                     schema({{"pattern", property("string", text::searchPattern)},
                             {"path", property("string", text::searchPath)},
                             {"glob", property("string", text::searchGlob)},
                             {"ignore_case", property("boolean")}},
                            {"pattern"})));
  // "all" is offered but not required, so a call may leave it out.
  out.push_back(spec(
      "edit", text::editDescription,
      schema({{"path", path}, {"old", property("string")}, {"new", property("string")}, {"all", property("boolean")}},
             {"path", "old", "new"})));
  out.push_back(spec("write", text::writeDescription,
                     schema({{"path", path}, {"content", property("string")}}, {"path", "content"})));
  // The missing sandbox is tested first: without one the network switch does not affect the
  // sentence.
  std::string_view sentence = sandbox == sandbox::Sandbox::none ? text::shellNoSandbox
                              : network                         ? text::shellSandboxNetwork
                                                                : text::shellSandboxOffline;
  // Both time limits are filled in from the shell tool's constants, so changing a constant changes
  // the text the agent sees.
  out.push_back(spec(
      "shell",
      text::fill(text::shellDescription,
                 {sentence, std::to_string(shell::defaultSeconds), std::to_string(shell::longestSeconds)}),
      schema({{"command", property("string")}, {"timeout", property("integer", text::shellTimeout)}}, {"command"})));
  // Toolbox::specs() passes false when it has no helper runner, which is so in every toolbox made
  // by derive().
  if (withHelper)
    out.push_back(spec("helper", text::helperDescription, schema({{"task", property("string")}}, {"task"})));
  return out;
}

}  // namespace ostrel::tools
