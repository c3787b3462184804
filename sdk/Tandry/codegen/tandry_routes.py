"""The route writer of tandry_codegen.py: .routes files (a backend machine's routes as data) to typed
records, endpoints, route errors and namespaces over the backend module client (Tandro).

A .routes file is one namespace of one backend machine: its routes, then the records they carry.
Each entry starts at the left margin and its parts are indented; "#" starts a comment, which goes
into the header beside what it follows.

  machine backend                                 (once, the same in every file: root TDBackendBackend)
  namespace media                                 (once: TDMediaNamespace, names Media...)
  route job GET /media/jobs/{id} [idempotent]     (operation job: MediaJobEndpoint, MediaJobError)
    body MediaJobRequest                          (a record sent as the JSON body)
    answer MediaJobResponse | [Item] | none       (the answer record, a list of them, or no body)
    errors conflict forbidden notFound            (declared cases besides other, in this order)
  record MediaJobResponse                         (a record: its fields are its JSON keys)
    jobId string optional                         (type: string integer double boolean json [T] Named;
                                                   json: any JSON value, Tandry::JSONValue;
                                                   presence: required or optional)
  enum ProducerSendRequest.JobValue               (a closed string enumeration nested in a record)
    onlyMe "only_me"                              (case and its wire text)
  gateway media:{jobId} [durable] [chat]          (the namespace's realtime topic: MediaGateway, one
                                                   field per {name}; durable: the service keeps a
                                                   log; chat: its events feed a shared hosted chat)
    events progress done                          (the event names it carries, each payload read as
                                                   JSON; it sends nothing)

The generated code uses RouteFailure.hpp, RouteCoding.hpp and RouteOutcome.hpp from the folder
given as --route-support, whose functions live in the generated namespace.

The path's {name}s are parameter segments; an endpoint holds them, then the body as `input`. A
request record (and what it nests) is written with its field names exactly as declared and an empty
optional left out; an answer is read by the module's decoder, which also takes snake_case keys.
"""

import json
import os
import re

from tandry_schema import (GENERATED, SchemaError, Type, all_types, comment, cxx_name, cxx_string, named_in, split_note,
                           write_if_changed)

CASES = ("conflict", "forbidden", "notFound")
METHODS = {"GET": "get", "POST": "post", "PATCH": "patch", "PUT": "put", "DELETE": "remove", "QUERY": "query"}


def upper(name):
    return name[:1].upper() + name[1:]


class Field:
    def __init__(self, name, type_, required, note):
        self.name, self.type, self.required, self.note = name, type_, required, note


class Kind(Type):
    """A record or an enumeration of a routes file; `request` when a body holds it."""

    def __init__(self, kind, name, note, where):
        super().__init__(kind, name, None, where, note)
        self.request = False


class Route:
    def __init__(self, name, method, path, idempotent, note, where):
        self.name, self.method, self.path, self.idempotent, self.note, self.where = (
            name, method, path, idempotent, note, where)
        self.body = None
        self.answer = None  # ("record", type) or ("none",)
        self.errors = []

    @property
    def parameters(self):
        return re.findall(r"\{(\w+)\}", self.path)


class Gateway:
    def __init__(self, pattern, durable, chat, note, where):
        self.pattern, self.durable, self.chat, self.note, self.where = pattern, durable, chat, note, where
        self.events = []

    @property
    def parameters(self):
        return re.findall(r"\{(\w+)\}", self.pattern)


class Namespace:
    def __init__(self, machine, name, stem, routes, kinds, order, gateway=None):
        self.machine, self.name, self.stem, self.routes, self.kinds, self.order = (
            machine, name, stem, routes, kinds, order)
        self.gateway = gateway

    @property
    def prefix(self):
        return upper(self.name)

    @property
    def type_name(self):
        return f"TD{self.prefix}Namespace"


def parse_type(text, where):
    if text.startswith("[") and text.endswith("]"):
        return ("array", parse_type(text[1:-1], where))
    if text in ("string", "integer", "double", "boolean", "json"):
        return (text,)
    if re.fullmatch(r"[A-Z][A-Za-z0-9]*(\.[A-Z][A-Za-z0-9]*)*", text):
        return ("named", text)
    raise SchemaError(f"{where}: unknown type {text!r}")


def read_routes(path):
    stem = os.path.splitext(os.path.basename(path))[0]
    machine = name = None
    routes, kinds, order = [], {}, []
    gateway = None
    current = None
    with open(path, encoding="utf-8") as source:
        for number, raw in enumerate(source, 1):
            where = f"{path}:{number}"
            line, note = split_note(raw.rstrip("\n"))
            if not line.strip():
                continue
            words = line.split()
            if not line.startswith(" "):
                head = words[0]
                if head in ("machine", "namespace") and len(words) == 2:
                    if (machine if head == "machine" else name) is not None:
                        raise SchemaError(f"{where}: {head} is given twice")
                    if head == "machine":
                        machine = cxx_name(words[1], where)
                    else:
                        name = cxx_name(words[1], where)
                    current = None
                elif head == "route" and len(words) in (4, 5):
                    if words[2] not in METHODS:
                        raise SchemaError(f"{where}: unknown method {words[2]}")
                    if len(words) == 5 and words[4] != "idempotent":
                        raise SchemaError(f"{where}: expected 'route name METHOD /path [idempotent]'")
                    if not re.fullmatch(r"(/([A-Za-z0-9_.~-]+|\{\w+\}))+", words[3]):
                        raise SchemaError(f"{where}: {words[3]} is not a path of plain segments and {{parameters}}")
                    current = Route(cxx_name(words[1], where), words[2], words[3], len(words) == 5, note, where)
                    routes.append(current)
                elif head == "gateway" and 2 <= len(words) <= 4:
                    if gateway is not None:
                        raise SchemaError(f"{where}: a namespace has one gateway")
                    flags = words[2:]
                    if [flag for flag in ("durable", "chat") if flag in flags] != flags:
                        raise SchemaError(f"{where}: expected 'gateway pattern [durable] [chat]'")
                    if not re.fullmatch(r"([A-Za-z0-9_.~-]+|\{\w+\})(:([A-Za-z0-9_.~-]+|\{\w+\}))*", words[1]):
                        raise SchemaError(f"{where}: {words[1]} is not a topic of plain parts and {{names}}")
                    gateway = Gateway(words[1], "durable" in flags, "chat" in flags, note, where)
                    for parameter in gateway.parameters:
                        cxx_name(parameter, where)
                    if len(set(gateway.parameters)) != len(gateway.parameters):
                        raise SchemaError(f"{where}: the parts of {words[1]} need names of their own")
                    current = gateway
                elif head in ("record", "enum") and len(words) == 2:
                    if words[1] in kinds:
                        raise SchemaError(f"{where}: {words[1]} is defined twice")
                    for part in words[1].split("."):
                        cxx_name(part, where)
                    current = Kind(head, words[1], note, where)
                    kinds[words[1]] = current
                    order.append(words[1])
                else:
                    raise SchemaError(f"{where}: expected machine, namespace, route, gateway, record or enum")
                continue
            if current is None:
                raise SchemaError(f"{where}: a part outside any route, record or enum")
            if isinstance(current, Gateway):
                if words[0] != "events" or len(words) < 2 or current.events:
                    raise SchemaError(f"{where}: a gateway has one line of events")
                if len(set(words[1:])) != len(words[1:]):
                    raise SchemaError(f"{where}: an event is named twice")
                if current.chat and "chat" not in words[1:]:
                    raise SchemaError(f"{where}: a chat topic carries chat events")
                current.events = words[1:]
            elif isinstance(current, Route):
                head = words[0]
                if head == "body" and len(words) == 2:
                    current.body = parse_type(words[1], where)
                    if current.body[0] != "named":
                        raise SchemaError(f"{where}: a body is a record")
                elif head == "answer" and len(words) == 2:
                    current.answer = ("none",) if words[1] == "none" else ("record", parse_type(words[1], where))
                elif head == "errors":
                    if [case for case in CASES if case in words[1:]] != words[1:]:
                        raise SchemaError(f"{where}: errors are some of {', '.join(CASES)}, in that order")
                    current.errors = words[1:]
                else:
                    raise SchemaError(f"{where}: expected body, answer or errors")
            elif current.kind == "record":
                if len(words) != 3 or words[2] not in ("required", "optional"):
                    raise SchemaError(f"{where}: expected 'field type required|optional'")
                if any(field.name == words[0] for field in current.members):
                    raise SchemaError(f"{where}: the field {words[0]} is declared twice")
                current.members.append(Field(cxx_name(words[0], where), parse_type(words[1], where),
                                             words[2] == "required", note))
            else:
                match = re.fullmatch(r"\s+(\w+)\s+(\".*\")", line)
                if not match:
                    raise SchemaError(f"{where}: expected 'case \"raw value\"'")
                current.members.append((cxx_name(match.group(1), where), json.loads(match.group(2)), note))
    if machine is None or name is None:
        raise SchemaError(f"{path}: a routes file names its machine and its namespace")
    if gateway is not None and not gateway.events:
        raise SchemaError(f"{gateway.where}: the gateway names no events")
    namespace = Namespace(machine, name, stem, routes, kinds, order, gateway)
    check(namespace, path)
    return namespace


def check(namespace, path):
    kinds = namespace.kinds
    for kind in kinds.values():
        if "." in kind.name:
            parent = kind.name.rsplit(".", 1)[0]
            if parent not in kinds or kinds[parent].kind != "record":
                raise SchemaError(f"{kind.where}: {kind.name} is nested in no record of the file")
            kinds[parent].nested.append(kind)
        if kind.kind == "record":
            for field in kind.members:
                for named in named_in(field.type):
                    if named not in kinds:
                        raise SchemaError(f"{kind.where}: unknown type {named}")
        elif not kind.members:
            raise SchemaError(f"{kind.where}: an enumeration needs cases")
    for route in namespace.routes:
        if route.answer is None:
            raise SchemaError(f"{route.where}: {route.name} has no answer line")
        if route.method == "GET" and route.body:
            raise SchemaError(f"{route.where}: a GET sends no body")
        for named in (named_in(route.body) if route.body else []) + (
                named_in(route.answer[1]) if route.answer[0] == "record" else []):
            if named not in kinds or kinds[named].kind != "record":
                raise SchemaError(f"{route.where}: {named} is no record of the file")
        if len(set(route.parameters)) != len(route.parameters) or "input" in route.parameters:
            raise SchemaError(f"{route.where}: the parameters of {route.name} need names of their own")
    names = [route.name for route in namespace.routes]
    if len(set(names)) != len(names):
        raise SchemaError(f"{path}: two routes share a name")
    # What a body holds is written with its names as declared.
    stack = [kinds[route.body[1]] for route in namespace.routes if route.body]
    while stack:
        kind = stack.pop()
        if kind.request:
            continue
        kind.request = True
        if kind.kind == "record":
            stack.extend(kinds[named] for field in kind.members for named in named_in(field.type))


# ---------------------------------------------------------------------------------------------
# C++


def cxx_type(type_):
    return {"string": "std::string", "integer": "std::int64_t", "double": "double", "boolean": "bool",
            "json": "Tandry::JSONValue"}.get(
        type_[0]) or (f"std::vector<{cxx_type(type_[1])}>" if type_[0] == "array" else "::".join(type_[1].split(".")))


def answer_type(route):
    if route.answer[0] == "none":
        return "void"
    return cxx_type(route.answer[1])


def declare_kind(kind, indent, out):
    inner = indent + "  "
    out.extend(comment(kind.note, indent))
    if kind.kind == "enum":
        out.append(f"{indent}enum class {kind.leaf} {{ {', '.join(case for case, _, _ in kind.members)} }};")
        return
    out.append(f"{indent}struct {kind.leaf} {{")
    for nested in kind.nested:
        declare_kind(nested, inner, out)
    for field in kind.members:
        base = cxx_type(field.type)
        out.extend(comment(field.note, inner))
        if field.required:
            init = "{}" if field.type[0] in ("integer", "double", "boolean") else ""
            out.append(f"{inner}{base} {field.name}{init};")
        else:
            out.append(f"{inner}std::optional<{base}> {field.name};")
    fields = ", ".join(f"Tandro::wireField({cxx_string(field.name)}, &{kind.leaf}::{field.name})"
                       for field in kind.members)
    out.append(f"{inner}static auto wireFields() {{ return std::tuple{{{fields}}}; }}")
    if kind.request:
        out.append(f"{inner}// Written with the field names as declared; an empty optional is left out.")
        out.append(f"{inner}std::expected<nlohmann::json, Tandry::JSONError> wireEncode(const Tandro::JSONEncoder& encoder) const;")
    out.append(f"{inner}friend bool operator==(const {kind.leaf}&, const {kind.leaf}&) = default;")
    out.append(f"{indent}}};")


def uses_json(type_):
    return type_[0] == "json" or (type_[0] == "array" and uses_json(type_[1]))


def records_header(namespace):
    out = [GENERATED.format(source=f"{namespace.stem}.routes"), "#pragma once", "",
           '#include "Tandro/WireField.hpp"', '#include "Tandry/Text/JSONError.hpp"', "",
           "#include <nlohmann/json_fwd.hpp>", ""]
    if any(uses_json(field.type) for kind in namespace.kinds.values() if kind.kind == "record" for field in kind.members):
        out[5:5] = ['#include "Tandry/Text/JSONValue.hpp"']
    out += [f"#include <{h}>" for h in ("cstdint", "expected", "optional", "string", "string_view", "tuple", "vector")]
    out += ["", "namespace Tandro {", "class JSONEncoder;", "}", "", f"namespace {{namespace}} {{", ""]
    for name in namespace.order:
        if "." not in name:
            declare_kind(namespace.kinds[name], "", out)
            out.append("")
    enums = [kind for name in namespace.order for kind in [namespace.kinds[name]] if kind.kind == "enum"]
    if enums:
        out.append("// The wire texts of the enumerations, and their JSON form (an unknown text does not read).")
    for kind in enums:
        out.append(f"std::string_view rawValue({kind.cxx} value);")
        out.append(f"void to_json(nlohmann::json& json, {kind.cxx} value);")
        out.append(f"void from_json(const nlohmann::json& json, {kind.cxx}& value);")
    out += ["", "}  // namespace {namespace}", ""]
    return "\n".join(out)


def error_name(namespace, route):
    return f"{namespace.prefix}{upper(route.name)}Error"


def endpoint_name(namespace, route):
    return f"{namespace.prefix}{upper(route.name)}Endpoint"


def operation_arguments(route):
    args = [f"std::string {parameter}" for parameter in route.parameters]
    if route.body:
        args.append(f"{cxx_type(route.body)} input")
    return ", ".join(args)


def result_type(namespace, route):
    return f"Tandry::Runtime::Task<std::expected<{answer_type(route)}, {error_name(namespace, route)}>>"


def namespace_header(namespace):
    out = [GENERATED.format(source=f"{namespace.stem}.routes"), "#pragma once", "",
           f'#include "{{headers}}/{namespace.prefix}Records.hpp"', '#include "{support}/RouteFailure.hpp"',
           '#include "Tandro/TDRequest.hpp"', '#include "Tandry/Runtime/Task.hpp"']
    if namespace.gateway:
        out += ['#include "Tandro/Gateway/TDGateway.hpp"', '#include "Tandry/Text/JSONValue.hpp"']
    out += ["",
           "#include <expected>", "#include <memory>", "#include <string>", "#include <vector>", "",
           "namespace Tandro {", "class TndBackendClient;", "}", "", f"namespace {{namespace}} {{", ""]
    out.append("// The routes' errors: `other` with the module's failure, or a case the route declares.")
    for route in namespace.routes:
        cases = ", ".join(f"FailureCase::{case}" for case in route.errors)
        out.append(f"struct {error_name(namespace, route)} : RouteFailure<{cases}> {{")
        out.append("  using RouteFailure::RouteFailure;")
        out.append("};")
    out.append("")
    out.append("// One value per route: what the module client needs to call it.")
    for route in namespace.routes:
        out.append(f"// {route.method} {route.path}")
        out.append(f"struct {endpoint_name(namespace, route)} {{")
        if route.answer[0] == "record":
            out.append(f"  using Response = {answer_type(route)};")
        out.append(f"  using Failure = {error_name(namespace, route)};")
        for parameter in route.parameters:
            out.append(f"  std::string {parameter};")
        if route.body:
            out.append(f"  {cxx_type(route.body)} input;")
        out.append("  Tandro::TDRequest tdRequest() const;")
        if route.idempotent:
            out.append("  bool idempotent() const { return true; }")
        out.append("};")
    out.append("")
    if namespace.gateway:
        out += gateway_declaration(namespace)
    out.append(f"// The {namespace.name} routes of the backend machine \"{namespace.machine}\"; each operation runs one")
    out.append("// call of the module client and gives its answer, or the route's error, unchanged.")
    out.append(f"struct {namespace.type_name} {{")
    out.append("  std::shared_ptr<const Tandro::TndBackendClient> _td;")
    out.append("")
    for route in namespace.routes:
        out.extend(comment(route.note, "  "))
        out.append(f"  {result_type(namespace, route)} {route.name}({operation_arguments(route)}) const;")
    out.append("};")
    out += ["", "}  // namespace {namespace}", ""]
    return "\n".join(out)


def gateway_name(namespace):
    return f"{namespace.prefix}Gateway"


def gateway_declaration(namespace):
    gateway, name = namespace.gateway, gateway_name(namespace)
    decoded = "std::expected<std::optional<Event>, Tandro::TDGatewayCodingFailure>"
    out = comment(gateway.note, "")
    out.append(f"// The realtime topic {gateway.pattern}: each event's payload as JSON; it sends nothing.")
    base = " : Tandro::TDChatTopic" if gateway.chat else ""
    out.append(f"struct {name}{base} {{")
    out += ["  using Event = Tandry::JSONValue;", "  using Send = Tandro::TDNoSend;", "  using Reply = Tandry::JSONValue;"]
    for parameter in gateway.parameters:
        out.append(f"  std::string {parameter};")
    out.append(f"  static std::string_view pattern() {{ return {cxx_string(gateway.pattern)}; }}")
    out.append(f"  static bool durable() {{ return {'true' if gateway.durable else 'false'}; }}")
    events = ", ".join(cxx_string(event) for event in gateway.events)
    out.append(f"  static std::vector<std::string> eventNames() {{ return {{{events}}}; }}")
    out.append("  std::string topic() const;")
    out.append(f"  static {decoded} decodeEvent(const std::string& event, const std::string& data);")
    out.append("  static std::expected<Tandro::TDGatewayMessage, Tandro::TDGatewayCodingFailure> encode(const Send&);")
    out.append("  static std::expected<Reply, Tandro::TDGatewayCodingFailure> decodeReply(const std::string&, const Send&);")
    out += ["};", ""]
    return out


def gateway_source(namespace):
    gateway, name = namespace.gateway, gateway_name(namespace)
    pieces = []
    for part in gateway.pattern.split(":"):
        match = re.fullmatch(r"\{(\w+)\}", part)
        pieces.append(match.group(1) if match else cxx_string(part))
    joined = " + \":\" + ".join(pieces) if len(pieces) > 1 else pieces[0]
    if pieces and pieces[0].startswith('"'):
        joined = "std::string(" + pieces[0] + ")" + joined[len(pieces[0]):]
    events = " || ".join(f"event == {cxx_string(event)}" for event in gateway.events)
    return [f"std::string {name}::topic() const {{ return {joined}; }}", "",
            f"std::expected<std::optional<{name}::Event>, Tandro::TDGatewayCodingFailure> {name}::decodeEvent(",
            "    const std::string& event, const std::string& data) {",
            f"  if (!({events})) return std::optional<Event>();",
            "  auto value = Tandro::JSONDecoder::tandryDefault().decode<Tandry::JSONValue>(data);",
            "  if (!value) return std::unexpected(Tandro::TDGatewayCodingFailure{std::nullopt, value.error().message});",
            "  return std::optional<Event>(std::move(*value));", "}", "",
            f"std::expected<Tandro::TDGatewayMessage, Tandro::TDGatewayCodingFailure> {name}::encode(const Send&) {{",
            "  return std::unexpected(Tandro::TDGatewayCodingFailure{Tandro::TDGatewayError::invalidMessage(), \"\"});", "}", "",
            f"std::expected<{name}::Reply, Tandro::TDGatewayCodingFailure> {name}::decodeReply(const std::string&, const Send&) {{",
            "  return std::unexpected(Tandro::TDGatewayCodingFailure{Tandro::TDGatewayError::undecodableReply(), \"\"});", "}", ""]


def path_segments(route):
    parts = []
    for piece in route.path.strip("/").split("/"):
        match = re.fullmatch(r"\{(\w+)\}", piece)
        parts.append(f"Tandro::TDPathSegment::param({match.group(1)})" if match else cxx_string(piece))
    return "{" + ", ".join(parts) + "}"


def enum_source(kind):
    t = kind.cxx
    out = [f"std::string_view rawValue({t} value) {{", "  switch (value) {"]
    for case, raw, _ in kind.members:
        out.append(f"    case {t}::{case}:")
        out.append(f"      return {cxx_string(raw)};")
    out += ["  }", '  return "";', "}", "",
            f"void to_json(nlohmann::json& json, {t} value) {{ json = rawValue(value); }}", "",
            f"void from_json(const nlohmann::json& json, {t}& value) {{",
            f"  static constexpr {t} cases[]{{{', '.join(f'{t}::{case}' for case, _, _ in kind.members)}}};",
            f"  value = readEnumeration(json, cases, {cxx_string(kind.leaf)});", "}", ""]
    return out


def namespace_source(namespace):
    out = [GENERATED.format(source=f"{namespace.stem}.routes"), f'#include "{{headers}}/{namespace.type_name}.hpp"',
           "", '#include "{support}/RouteCoding.hpp"']
    if namespace.gateway:
        out.append('#include "Tandro/JSONDecoder.hpp"')
    out += ["", f"namespace {{namespace}} {{", ""]
    if namespace.gateway:
        out += gateway_source(namespace)
    for name in namespace.order:
        kind = namespace.kinds[name]
        if kind.kind == "enum":
            out += enum_source(kind)
        elif kind.request:
            out.append(f"std::expected<nlohmann::json, Tandry::JSONError> {kind.cxx}::wireEncode(const Tandro::JSONEncoder& encoder) const {{")
            out.append("  return writeAsDeclared(*this, encoder);")
            out.append("}")
            out.append("")
    for route in namespace.routes:
        endpoint = endpoint_name(namespace, route)
        body = "Tandro::TDWireValue(input)" if route.body else "std::nullopt"
        out.append(f"Tandro::TDRequest {endpoint}::tdRequest() const {{")
        out.append(f"  return {{Tandro::TDMethod::{METHODS[route.method]}, {path_segments(route)}, {body}, std::nullopt, {{}}}};")
        out.append("}")
        out.append("")
    for route in namespace.routes:
        values = [f"std::move({parameter})" for parameter in route.parameters] + (
            ["std::move(input)"] if route.body else [])
        out.append(f"{result_type(namespace, route)} {namespace.type_name}::{route.name}({operation_arguments(route)}) const {{")
        out.append(f"  return runRoute(_td, {endpoint_name(namespace, route)}{{{', '.join(values)}}});")
        out.append("}")
        out.append("")
    out += ["}  // namespace {namespace}", ""]
    return "\n".join(out)


def root_name(machine):
    return f"TD{upper(machine)}Backend"


def root_header(namespaces):
    machine = namespaces[0].machine
    root = root_name(machine)
    out = [GENERATED.format(source="the route schemas"), "#pragma once", ""]
    out += [f'#include "{{headers}}/{namespace.type_name}.hpp"' for namespace in namespaces]
    out += ['#include "Tandro/TDBackend.hpp"', "", "#include <memory>", "", "namespace Tandry {",
            "class TandryClient;", "}", "", f"namespace {{namespace}} {{", "",
            f"// The generated client of the backend machine \"{machine}\": one namespace value per group of",
            "// routes, each holding the root's module client.",
            f"struct {root} : Tandro::TDBackend {{"]
    for namespace in namespaces:
        out.append(f"  {namespace.type_name} {namespace.name}() const {{ return {{_td}}; }}")
    out += ["};", "",
            f"// The root on the SDK client: its module client of the machine \"{machine}\", made once per SDK client",
            "// and shared by every root.",
            f"{root} {machine}(const std::shared_ptr<Tandry::TandryClient>& client);", "",
            "}  // namespace {namespace}", ""]
    return "\n".join(out)


def root_source(namespaces):
    machine = namespaces[0].machine
    root = root_name(machine)
    return "\n".join([
        GENERATED.format(source="the route schemas"), f'#include "{{headers}}/{root}.hpp"', "",
        '#include "Tandro/Tandro.hpp"', "", f"namespace {{namespace}} {{", "",
        f"{root} {machine}(const std::shared_ptr<Tandry::TandryClient>& client) {{",
        f"  return {root}{{{{Tandro::tandro(client, {cxx_string(machine)})}}}};", "}", "",
        "}  // namespace {namespace}", ""])


def catalogue_header(namespaces):
    root = root_name(namespaces[0].machine)
    return "\n".join([
        GENERATED.format(source="the route schemas"), "#pragma once", "", f'#include "{{headers}}/{root}.hpp"',
        '#include "{support}/RouteOutcome.hpp"', "", "#include <nlohmann/json.hpp>", "",
        "#include <optional>", "#include <string>", "#include <string_view>", "#include <vector>", "",
        f"namespace {{namespace}}::RouteCatalogue {{", "",
        "// Every operation as \"namespace.operation\", in schema order, with what it takes.",
        "struct Entry {", "  std::string_view name;", "  std::vector<std::string_view> parameters;",
        "  bool takesInput = false;", "};", "const std::vector<Entry>& entries();",
        "// Runs the named operation with its path parameters and its request record as JSON (field names as",
        "// declared); the answer written with its field names as declared, or the route's error case.",
        "// Nothing for a name it does not know.",
        f"std::optional<Tandry::Runtime::Task<RouteOutcome>> invoke(const {root}& backend, std::string_view name,",
        "                                                          std::vector<std::string> parameters,",
        "                                                          const nlohmann::json& input);", "",
        f"}}  // namespace {{namespace}}::RouteCatalogue", ""])


def catalogue_source(namespaces):
    root = root_name(namespaces[0].machine)
    out = [GENERATED.format(source="the route schemas"), '#include "{headers}/RouteCatalogue.hpp"', "",
           '#include "{support}/RouteCoding.hpp"', "", "#include <algorithm>", "",
           f"namespace {{namespace}}::RouteCatalogue {{", "", "namespace {", "",
           f"using Invoke = Tandry::Runtime::Task<RouteOutcome> (*)(const {root}&, std::vector<std::string>, const nlohmann::json&);",
           ""]
    table = []
    for namespace in namespaces:
        for route in namespace.routes:
            name = f"{namespace.name}.{route.name}"
            function = f"{namespace.name}{upper(route.name)}"
            held = "std::vector<std::string> parameters" if route.parameters else "std::vector<std::string>"
            given = "const nlohmann::json& input" if route.body else "const nlohmann::json&"
            out.append(f"Tandry::Runtime::Task<RouteOutcome> {function}(const {root}& backend, {held}, {given}) {{")
            values = [f"std::move(parameters[{index}])" for index in range(len(route.parameters))]
            if route.body:
                out.append(f"  auto read = readInput<{cxx_type(route.body)}>(input);")
                out.append("  if (!read) return failedOutcome(std::move(read.error()));")
                values.append("std::move(*read)")
            out.append(f"  return outcomeOf(backend.{namespace.name}().{route.name}({', '.join(values)}));")
            out.append("}")
            out.append("")
            parameters = "{" + ", ".join(cxx_string(parameter) for parameter in route.parameters) + "}"
            table.append(f"      {{{{{cxx_string(name)}, {parameters}, {'true' if route.body else 'false'}}}, &{function}}},")
    out += ["const std::vector<std::pair<Entry, Invoke>>& table() {",
            "  static const std::vector<std::pair<Entry, Invoke>> all{"] + table + [
            "  };", "  return all;", "}", "", "}  // namespace", "",
            "const std::vector<Entry>& entries() {",
            "  static const std::vector<Entry> list = [] {", "    std::vector<Entry> all;",
            "    for (const auto& [entry, _] : table()) all.push_back(entry);", "    return all;", "  }();",
            "  return list;", "}", "",
            f"std::optional<Tandry::Runtime::Task<RouteOutcome>> invoke(const {root}& backend, std::string_view name,",
            "                                                          std::vector<std::string> parameters,",
            "                                                          const nlohmann::json& input) {",
            "  const auto& all = table();",
            "  auto found = std::find_if(all.begin(), all.end(), [name](const auto& row) { return row.first.name == name; });",
            "  if (found == all.end()) return std::nullopt;",
            "  if (parameters.size() != found->first.parameters.size()) return failedOutcome(wrongParameters(found->first.parameters.size()));",
            "  return found->second(backend, std::move(parameters), input);", "}", "",
            f"}}  // namespace {{namespace}}::RouteCatalogue", ""]
    return "\n".join(out)


def file_names(files):
    """(headers, sources) file names, relative to the include and source folders."""
    headers, sources = [], []
    for path in files:
        prefix = upper(os.path.splitext(os.path.basename(path))[0])
        headers += [f"{prefix}Records.hpp", f"TD{prefix}Namespace.hpp"]
        sources.append(f"TD{prefix}Namespace.cpp")
    return headers, sources


def read_all(files):
    namespaces = [read_routes(path) for path in files]
    machines = {namespace.machine for namespace in namespaces}
    if len(machines) != 1:
        raise SchemaError("the routes files name more than one machine: " + ", ".join(sorted(machines)))
    for namespace, path in zip(namespaces, files):
        stem = os.path.splitext(os.path.basename(path))[0]
        if namespace.name != stem:
            raise SchemaError(f"{path}: the file of namespace {namespace.name} is named {namespace.name}.routes")
    names = [namespace.name for namespace in namespaces]
    if len(set(names)) != len(names):
        raise SchemaError("two routes files name the same namespace")
    return namespaces


def outputs(include_dir, source_dir, files):
    """The root and catalogue come first: their sources open the list of generated sources."""
    headers, sources = file_names(files)
    machine = None
    for path in files:
        with open(path, encoding="utf-8") as source:
            for line in source:
                words = line.split("#")[0].split()
                if len(words) == 2 and words[0] == "machine":
                    machine = words[1]
    root = root_name(machine or "backend")
    result = [os.path.join(include_dir, name) for name in headers + [f"{root}.hpp", "RouteCatalogue.hpp"]]
    result += [os.path.join(source_dir, name) for name in sources + [f"{root}.cpp", "RouteCatalogue.cpp"]]
    return result


def generate(options, files):
    if not options.route_support:
        raise SchemaError("routes files need --route-support, the include folder of RouteFailure.hpp and its kin")
    namespaces = read_all(files)
    include_dir = os.path.join(options.out, "include", options.headers)
    source_dir = os.path.join(options.out, "src", options.headers)
    root = root_name(namespaces[0].machine)

    def fill(text):
        return (text.replace("{namespace}", options.namespace).replace("{headers}", options.headers)
                .replace("{support}", options.route_support))

    for namespace in namespaces:
        write_if_changed(os.path.join(include_dir, f"{namespace.prefix}Records.hpp"), fill(records_header(namespace)))
        write_if_changed(os.path.join(include_dir, f"{namespace.type_name}.hpp"), fill(namespace_header(namespace)))
        write_if_changed(os.path.join(source_dir, f"{namespace.type_name}.cpp"), fill(namespace_source(namespace)))
    write_if_changed(os.path.join(include_dir, f"{root}.hpp"), fill(root_header(namespaces)))
    write_if_changed(os.path.join(source_dir, f"{root}.cpp"), fill(root_source(namespaces)))
    write_if_changed(os.path.join(include_dir, "RouteCatalogue.hpp"), fill(catalogue_header(namespaces)))
    write_if_changed(os.path.join(source_dir, "RouteCatalogue.cpp"), fill(catalogue_source(namespaces)))
