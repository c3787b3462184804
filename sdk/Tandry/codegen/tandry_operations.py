"""The client writer of tandry_codegen.py: .operations files (contract operations as data) to one
C++ client class over a TandryTransport.

An .operations file lists operations, each a line at the left margin and its parts indented:

  client Client                                   (optional, once: the class name; default Client)
  operation revokeSession RevokeSession DELETE /auth/sessions/{id}
    query userId user_id [string|integer|[string]] [required]
    header xPoWNonce X-PoW-Nonce [required]
    body LoginRequest json|form [optional]
    auth ApiKeyAuth | ApiKeyAuth+userJWT          (none: no credential; nothing: an empty alternative)
    answer 200 json User                          (json [T] for a list; empty, raw, redirect)
    answer 302 redirect found                     (several answers: each names its case ...)
    result OauthAuthorizeAnswer                   (... of this answer type)
    idempotent

Path parameters are the {wire_name}s of the path, passed as strings named in lower camel case.
The arguments come in this order: path parameters, body, then query items and headers in the
order of their lines. An operation without answers can only fail.
"""

import os
import re

from tandry_schema import (SchemaError, camel_file, catalogue_lookup, core_names, cxx_name, cxx_string, cxx_type,
                           parse_type, write_if_changed)

CLIENT_HEADER_NAMES = ["TandryError", "TandryReply", "TandryTransport", "Runtime"]
CLIENT_SOURCE_NAMES = ["TandryCall", "TandryAnswerKind", "Coding"]


class Parameter:
    def __init__(self, kind, name, wire, type_, required):
        self.kind, self.name, self.wire, self.type, self.required = kind, name, wire, type_, required


class Operation:
    def __init__(self, method_name, op, http, path, where, stem):
        self.method_name, self.op, self.http, self.path, self.where, self.stem = method_name, op, http, path, where, stem
        self.parameters = []
        self.body = None  # (type, encoding, optional)
        self.auth = None
        self.answers = []  # (status, kind, type or None, case or None)
        self.result = None
        self.idempotent = False

    @property
    def path_parameters(self):
        return [(lower_camel(wire), wire) for wire in re.findall(r"\{(\w+)\}", self.path)]


def lower_camel(wire):
    parts = re.split(r"[-_]", wire)
    return parts[0][:1].lower() + parts[0][1:] + "".join(part[:1].upper() + part[1:] for part in parts[1:])


def client_name(files):
    names = set()
    for path in files:
        with open(path, encoding="utf-8") as source:
            for line in source:
                words = line.split("#")[0].split()
                if len(words) == 2 and words[0] == "client":
                    names.add(words[1])
    if len(names) > 1:
        raise SchemaError("the operation files name more than one client: " + ", ".join(sorted(names)))
    return names.pop() if names else "Client"


def outputs(include_dir, source_dir, files):
    client = client_name(files)
    result = [os.path.join(include_dir, f"{client}.hpp"), os.path.join(include_dir, "OperationCatalogue.hpp"),
              os.path.join(source_dir, "OperationCatalogue.cpp")]
    for path in files:
        stem = os.path.splitext(os.path.basename(path))[0]
        result.append(os.path.join(source_dir, f"{client}+{camel_file(stem)}.cpp"))
    return result


def read_operations(path, types):
    stem = os.path.splitext(os.path.basename(path))[0]
    operations = []
    current = None
    with open(path, encoding="utf-8") as source:
        for number, raw in enumerate(source, 1):
            where = f"{path}:{number}"
            line = raw.split("#")[0].rstrip()
            if not line.strip():
                continue
            words = line.split()
            if not line.startswith(" "):
                if words[0] == "client":
                    continue
                if words[0] != "operation" or len(words) != 5:
                    raise SchemaError(f"{where}: expected 'operation method Name METHOD /path'")
                current = Operation(cxx_name(words[1], where), words[2], words[3], words[4], where, stem)
                operations.append(current)
                continue
            if current is None:
                raise SchemaError(f"{where}: a part outside any operation")
            head = words[0]
            if head in ("query", "header"):
                if len(words) < 3:
                    raise SchemaError(f"{where}: expected '{head} name wire [type] [required]'")
                rest = words[3:]
                required = "required" in rest
                rest = [word for word in rest if word != "required"]
                type_ = parse_type(rest[0], where) if rest else ("string",)
                if head == "header" and type_ != ("string",):
                    raise SchemaError(f"{where}: headers are strings")
                current.parameters.append(Parameter(head, cxx_name(words[1], where), words[2], type_, required))
            elif head == "body":
                if len(words) not in (3, 4) or words[2] not in ("json", "form") or (len(words) == 4 and words[3] != "optional"):
                    raise SchemaError(f"{where}: expected 'body Type json|form [optional]'")
                type_ = parse_type(words[1], where)
                current.body = (type_, words[2], len(words) == 4)
            elif head == "auth":
                text = line.strip()[len("auth"):].strip()
                if text == "none":
                    current.auth = []
                else:
                    current.auth = [[] if alt.strip() == "nothing" else alt.strip().split("+") for alt in text.split("|")]
            elif head == "answer":
                if len(words) < 3 or not words[1].isdigit() or words[2] not in ("json", "empty", "raw", "redirect"):
                    raise SchemaError(f"{where}: expected 'answer STATUS json Type|empty|raw|redirect [case]'")
                if words[2] == "json":
                    if len(words) not in (4, 5):
                        raise SchemaError(f"{where}: a json answer names its type")
                    current.answers.append((int(words[1]), "json", parse_type(words[3], where),
                                            words[4] if len(words) == 5 else None))
                else:
                    current.answers.append((int(words[1]), words[2], None, words[3] if len(words) == 4 else None))
            elif head == "result":
                current.result = words[1]
            elif head == "idempotent":
                current.idempotent = True
            else:
                raise SchemaError(f"{where}: unknown part {head}")
    for operation in operations:
        check(operation, types)
    return stem, operations


def named(type_):
    if type_[0] in ("array", "map"):
        return named(type_[1])
    return [type_[1]] if type_[0] == "named" else []


def types_used(operation):
    """The schema's record types that the operation's body and answers name."""
    wanted = named(operation.body[0]) if operation.body else []
    for _, _, type_, _ in operation.answers:
        if type_:
            wanted += named(type_)
    return wanted


def check(operation, types):
    where = operation.where
    if operation.auth is None:
        raise SchemaError(f"{where}: {operation.op} has no auth line")
    for name in types_used(operation):
        if name not in types:
            raise SchemaError(f"{where}: unknown type {name}")
    names = [name for name, _ in operation.path_parameters] + [p.name for p in operation.parameters]
    if operation.body:
        names.append("body")
    if len(set(names)) != len(names):
        raise SchemaError(f"{where}: two arguments of {operation.op} share a name")
    if len(operation.answers) > 1:
        if not operation.result or any(case is None for *_, case in operation.answers):
            raise SchemaError(f"{where}: several answers need a result type and a case for each")
    elif operation.result:
        raise SchemaError(f"{where}: a result type needs several answers")


# ---------------------------------------------------------------------------------------------
# C++


def parameter_type(parameter):
    base = cxx_type(parameter.type)
    return base if parameter.required else f"std::optional<{base}>"


def result_type(operation):
    if not operation.answers:
        return "TandryError"
    if len(operation.answers) > 1:
        return f"std::expected<{operation.result}, TandryError>"
    _, kind, type_, _ = operation.answers[0]
    if kind == "json":
        return f"std::expected<{cxx_type(type_)}, TandryError>"
    return "std::expected<TandryReply, TandryError>"


def value_type(operation):
    """T of std::expected<T, TandryError> (None when the operation can only fail)."""
    if not operation.answers:
        return None
    if len(operation.answers) > 1:
        return operation.result
    _, kind, type_, _ = operation.answers[0]
    return cxx_type(type_) if kind == "json" else "TandryReply"


def arguments(operation):
    """(type, name, optional) in argument order."""
    result = [("std::string", name, False) for name, _ in operation.path_parameters]
    if operation.body:
        type_, _, optional = operation.body
        base = cxx_type(type_)
        result.append((f"std::optional<{base}>" if optional else base, "body", optional))
    for parameter in operation.parameters:
        result.append((parameter_type(parameter), parameter.name, not parameter.required))
    return result


def signature(operation, qualified, defaults):
    args = arguments(operation)
    # Defaults only for the trailing run of optional arguments.
    trailing = len(args)
    while trailing > 0 and args[trailing - 1][2]:
        trailing -= 1
    parts = []
    for index, (type_, name, _) in enumerate(args):
        default = " = std::nullopt" if defaults and index >= trailing else ""
        parts.append(f"{type_} {name}{default}")
    owner = "Client::" if qualified else ""
    return f"Runtime::Task<{result_type(operation)}> {owner}{operation.method_name}({', '.join(parts)}) const"


def auth_text(auth):
    return "{" + ", ".join("{" + ", ".join(cxx_string(s) for s in alt) + "}" for alt in auth) + "}"


def answers_text(operation):
    return "{" + ", ".join(f"{{{status}, TandryAnswerKind::{kind}}}" for status, kind, _, _ in operation.answers) + "}"


def summary(operation):
    return f"// {operation.op}: {operation.http} {operation.path}"


def answer_types(operations):
    """The result types of operations with several answers, each with its cases."""
    seen = {}
    for operation in operations:
        if operation.result:
            cases = []
            for status, kind, type_, case in operation.answers:
                held = (f"std::pair<{cxx_type(type_)}, std::map<std::string, std::string>>" if kind == "json"
                        else "TandryReply")
                cases.append((case, held, status, kind, type_))
            if operation.result in seen and seen[operation.result] != cases:
                raise SchemaError(f"{operation.where}: {operation.result} is declared twice, differently")
            seen[operation.result] = cases
    return seen


def client_header(namespace, headers, client, operations, record_headers):
    out = ["// Generated by sdk/Tandry/codegen/tandry_codegen.py from the operation schemas; do not edit.", "#pragma once",
           ""]
    out += [f'#include "{headers}/{name}.hpp"' for name in sorted(record_headers)]
    out += ['#include "Tandry/Runtime/Task.hpp"', '#include "Tandry/Call/TandryError.hpp"', '#include "Tandry/Call/TandryReply.hpp"',
            '#include "Tandry/Call/TandryTransport.hpp"', "", "#include <cstdint>", "#include <expected>", "#include <map>",
            "#include <memory>", "#include <optional>", "#include <string>", "#include <utility>", "#include <variant>",
            "#include <vector>", "", f"namespace {namespace} {{", ""] + core_names(namespace, CLIENT_HEADER_NAMES)
    for name, cases in answer_types(operations).items():
        out.append(f"// The answer of an operation that declares several statuses, by status.")
        out.append(f"struct {name} {{")
        out.append(f"  enum class Case {{ {', '.join(case for case, *_ in cases)} }};")
        out.append(f"  std::variant<{', '.join(held for _, held, *_ in cases)}> value;")
        out.append("  Case kind() const { return static_cast<Case>(value.index()); }")
        for index, (case, held, *_rest) in enumerate(cases):
            upper = case[:1].upper() + case[1:]
            out.append(f"  static {name} {case}({held} held) {{")
            out.append(f"    return {{decltype(value)(std::in_place_index<{index}>, std::move(held))}};")
            out.append("  }")
            out.append(f"  const {held}* as{upper}() const {{ return std::get_if<{index}>(&value); }}")
        out.append("};")
        out.append("")
    out.append("// The typed client of the contract: one operation per endpoint. It holds only its transport,")
    out.append("// which signs, sends, retries and checks the answer's status; each operation builds its call")
    out.append("// (nothing is sent when a path parameter or a body is refused) and reads the declared answer.")
    out.append(f"class {client} {{")
    out.append(" public:")
    out.append(f"  explicit {client}(std::shared_ptr<TandryTransport> transport) : transport_(std::move(transport)) {{}}")
    out.append("  const std::shared_ptr<TandryTransport>& transport() const { return transport_; }")
    out.append("")
    for operation in operations:
        out.append("  " + summary(operation))
        out.append("  " + signature(operation, False, True).replace("Client::", "") + ";")
    out.append("")
    out.append(" private:")
    out.append("  std::shared_ptr<TandryTransport> transport_;")
    out.append("};")
    out.append("")
    out.append(f"}}  // namespace {namespace}")
    out.append("")
    return "\n".join(out).replace("Client::", f"{client}::")


def path_expression(operation):
    pieces = re.split(r"(\{\w+\})", operation.path)
    parts = []
    for piece in pieces:
        if not piece:
            continue
        match = re.fullmatch(r"\{(\w+)\}", piece)
        parts.append(f"*{lower_camel(match.group(1))}Segment" if match else f"std::string({cxx_string(piece)})")
    return " + ".join(parts)


def operation_source(operation):
    value = value_type(operation)
    op = cxx_string(operation.op)

    out = [summary(operation)]
    out.append(signature(operation, True, False) + " {")
    # A plain function: the call is built at once and handed to a sender, which owns it.
    lines = []
    for name, wire in operation.path_parameters:
        lines.append(f"  auto {name}Segment = TandryCall::segment({op}, {cxx_string(wire)}, {name});")
        lines.append(f"  if (!{name}Segment) return {failed(value, f'std::move({name}Segment.error())')};")
    lines.append(f"  TandryCall call({op}, {cxx_string(operation.http)}, {path_expression(operation)}, "
                 f"{auth_text(operation.auth)}, {answers_text(operation)}, {'true' if operation.idempotent else 'false'});")
    for parameter in operation.parameters:
        adder = "query" if parameter.kind == "query" else "header"
        lines.append(f"  if (auto added = call.{adder}({cxx_string(parameter.wire)}, {parameter.name}); !added)")
        lines.append(f"    return {failed(value, f'Coding::requestError({op}, added.error())')};")
    if operation.body:
        type_, encoding, optional = operation.body
        setter = "Coding::setJSONBody" if encoding == "json" else "Coding::setFormBody"
        target = "*body" if optional else "body"
        guard = "if (body) " if optional else ""
        lines.append(f"  {guard}if (auto set = {setter}(call, {target}); !set)")
        lines.append(f"    return {failed(value, f'Coding::requestError({op}, set.error())')};")
    if not operation.answers:
        lines.append("  return Coding::sendForNothing(transport_, std::move(call));")
    elif operation.result:
        lines.append(f"  return Coding::sendChoosing<{operation.result}>(transport_, std::move(call), "
                     f"&choose{operation.method_name[:1].upper() + operation.method_name[1:]});")
    elif value == "TandryReply":
        lines.append("  return Coding::sendForReply(transport_, std::move(call));")
    else:
        lines.append(f"  return Coding::sendReading<{value}>(transport_, std::move(call));")
    out += lines
    out.append("}")
    out.append("")
    return out


def failed(value, error):
    if value is None:
        return f"Coding::failedWith({error})"
    return f"Coding::failed<{value}>({error})"


def chooser(operation, cases):
    name = operation.method_name[:1].upper() + operation.method_name[1:]
    out = [f"std::expected<{operation.result}, TandryError> choose{name}(const TandryReply& reply) {{",
           "  switch (reply.status) {"]
    for case, held, status, kind, type_ in cases:
        out.append(f"    case {status}: {{")
        if kind == "json":
            out.append(f"      auto record = reply.decode<{cxx_type(type_)}>();")
            out.append("      if (!record) return std::unexpected(std::move(record.error()));")
            out.append(f"      return {operation.result}::{case}({{std::move(*record), reply.headers}});")
        else:
            out.append(f"      return {operation.result}::{case}(reply);")
        out.append("    }")
    out.append("  }")
    out.append(f"  return std::unexpected(TandryError::undeclared({cxx_string(operation.op)}, reply.status));")
    out.append("}")
    out.append("")
    return out


def client_source(namespace, headers, client, stem, operations, all_operations):
    types = answer_types(all_operations)
    out = ["// Generated by sdk/Tandry/codegen/tandry_codegen.py from " + stem + ".operations; do not edit.",
           f'#include "{headers}/{client}.hpp"', "", '#include "Tandry/Coding/ClientCalls.hpp"', "",
           f"namespace {namespace} {{", ""] + core_names(namespace, CLIENT_SOURCE_NAMES)
    choosers = [operation for operation in operations if operation.result]
    if choosers:
        out.append("namespace {")
        out.append("")
        for operation in choosers:
            out += chooser(operation, types[operation.result])
        out.append("}  // namespace")
        out.append("")
    for operation in operations:
        out += operation_source(operation)
    out.append(f"}}  // namespace {namespace}")
    out.append("")
    return "\n".join(out).replace("Client::", f"{client}::")


def catalogue_header(namespace, headers, client):
    return "\n".join([
        "// Generated by sdk/Tandry/codegen/tandry_codegen.py from the operation schemas; do not edit.", "#pragma once",
        "", f'#include "{headers}/{client}.hpp"', "", "#include <nlohmann/json.hpp>", "",
        "#include <optional>", "#include <string_view>", "#include <vector>", "",
        f"namespace {namespace}::OperationCatalogue {{", "",
        "// Every operation by its method name, in schema order.",
        "const std::vector<std::string_view>& names();",
        "// Runs the named operation with arguments given as a JSON object keyed by argument name (records",
        "// in their JSON form); the answer as JSON: a record as written, a reply as {\"status\", \"data\"}, an",
        "// answer by status as {\"case\", \"value\"}. Arguments that do not read fail with \"invalid_arguments\";",
        "// nothing for a name it does not know.",
        f"std::optional<Runtime::Task<std::expected<nlohmann::json, TandryError>>> invoke(const {client}& client,",
        "                                                                             std::string_view name,",
        "                                                                             const nlohmann::json& arguments);",
        "", f"}}  // namespace {namespace}::OperationCatalogue", ""])


def catalogue_source(namespace, headers, client, operations):
    out = ["// Generated by sdk/Tandry/codegen/tandry_codegen.py from the operation schemas; do not edit.",
           f'#include "{headers}/OperationCatalogue.hpp"', "", '#include "Tandry/Coding/ClientCalls.hpp"',
           '#include "Tandry/Coding/OperationArguments.hpp"', "", "#include <algorithm>", "#include <utility>", "",
           f"namespace {namespace}::OperationCatalogue {{", "", "namespace {", "",
           "using Invoke = Runtime::Task<std::expected<nlohmann::json, TandryError>> (*)(const " + client + "&, const nlohmann::json&);",
           ""]
    for name, cases in answer_types(operations).items():
        out.append(f"nlohmann::json answerJSON{name}(const {name}& answer) {{")
        out.append("  switch (answer.value.index()) {")
        for index, (case, held, status, kind, type_) in enumerate(cases):
            out.append(f"    case {index}:")
            if kind == "json":
                out.append(f"      return {{{{\"case\", {cxx_string(case)}}}, {{\"value\", Coding::write(std::get<{index}>(answer.value).first)}}}};")
            else:
                out.append(f"      return {{{{\"case\", {cxx_string(case)}}}, {{\"value\", Coding::replyJSON(std::get<{index}>(answer.value))}}}};")
        out.append("  }")
        out.append("  return nullptr;")
        out.append("}")
        out.append("")
    for operation in operations:
        out.append(f"Runtime::Task<std::expected<nlohmann::json, TandryError>> {operation.method_name}Entry(const {client}& client, const nlohmann::json& arguments) {{")
        out.append(f"  Coding::OperationArguments read({cxx_string(operation.op)}, arguments);")
        names = []
        for type_, name, optional in arguments(operation):
            out.append(f"  auto {name} = read.get<{type_}>({cxx_string(name)});")
            names.append(f"std::move({name})")
        out.append("  if (read.failure()) return Coding::failed<nlohmann::json>(*read.failure());")
        call = f"client.{operation.method_name}({', '.join(names)})"
        if not operation.answers:
            out.append(f"  return Coding::failureAsJSON({call});")
        else:
            value = value_type(operation)
            if operation.result:
                converter = f"&answerJSON{operation.result}"
            elif value == "TandryReply":
                converter = "&Coding::replyJSON"
            else:
                converter = f"&Coding::write<{value}>"
            out.append(f"  return Coding::answerAsJSON<{value}>({call}, {converter});")
        out.append("}")
        out.append("")
    out += catalogue_lookup("Invoke", [(operation.method_name, f"&{operation.method_name}Entry") for operation in operations])
    out += [
            f"std::optional<Runtime::Task<std::expected<nlohmann::json, TandryError>>> invoke(const {client}& client,",
            "                                                                             std::string_view name,",
            "                                                                             const nlohmann::json& arguments) {",
            "  const auto& table = entries();",
            "  auto found = std::find_if(table.begin(), table.end(), [name](const auto& entry) { return entry.first == name; });",
            "  if (found == table.end()) return std::nullopt;",
            "  return found->second(client, arguments);", "}", "",
            f"}}  // namespace {namespace}::OperationCatalogue", ""]
    return "\n".join(out)


def generate(options, files, types):
    client = client_name(files)
    groups = [read_operations(path, types) for path in files]
    every = [operation for _, operations in groups for operation in operations]
    seen = set()
    for operation in every:
        for key in (operation.method_name, operation.op):
            if ("name", key) in seen:
                raise SchemaError(f"{operation.where}: {key} names two operations")
            seen.add(("name", key))
    record_headers = set()
    for operation in every:
        for name in types_used(operation):
            record_headers.add(camel_file(types[name].schema) + "Records")
    include_dir = os.path.join(options.out, "include", options.headers)
    source_dir = os.path.join(options.out, "src", options.headers)
    write_if_changed(os.path.join(include_dir, f"{client}.hpp"),
                     client_header(options.namespace, options.headers, client, every, record_headers))
    for stem, operations in groups:
        write_if_changed(os.path.join(source_dir, f"{client}+{camel_file(stem)}.cpp"),
                         client_source(options.namespace, options.headers, client, stem, operations, every))
    write_if_changed(os.path.join(include_dir, "OperationCatalogue.hpp"),
                     catalogue_header(options.namespace, options.headers, client))
    write_if_changed(os.path.join(source_dir, "OperationCatalogue.cpp"),
                     catalogue_source(options.namespace, options.headers, client, every))
