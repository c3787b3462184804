#!/usr/bin/env python3
"""Writes C++ value types with their JSON coders (and, from operation tables, a typed client)
from schema files. Python standard library only; run by the build, see the module README.

  tandry_codegen.py --namespace Tandry::AuthAPI --headers Tandry/AuthAPI --out DIR SCHEMA...
  tandry_codegen.py ... --list-outputs     prints the files it would write, one a line

Every SCHEMA.records file becomes DIR/include/<headers>/<Name>Records.hpp and
DIR/src/<Name>Records.cpp; all of them together also give <headers>/RecordCatalogue.hpp/.cpp.
SCHEMA.operations files are read by the client writer (tandry_operations.py), SCHEMA.routes files
by the route writer (tandry_routes.py).
"""

import argparse
import json
import os
import re
import sys

# The writers share their helpers through tandry_schema; nothing they import imports this script.
sys.dont_write_bytecode = True

import tandry_operations  # noqa: E402
import tandry_routes  # noqa: E402
from tandry_schema import (  # noqa: E402
    GENERATED, SchemaError, Type, all_types, camel_file, catalogue_lookup, comment, core_names, cxx_name, cxx_string, cxx_type,
    named_in, parse_type, split_note, write_if_changed)


# ---------------------------------------------------------------------------------------------
# Records: the schema


class Member:
    def __init__(self, name, key, type_, presence, constant, note, where):
        self.name, self.key, self.type, self.presence, self.constant, self.note = (
            name, key, type_, presence, constant, note)
        self.where = where


def read_records(path, types, order):
    stem = os.path.splitext(os.path.basename(path))[0]
    current = None
    with open(path, encoding="utf-8") as source:
        for number, raw in enumerate(source, 1):
            where = f"{path}:{number}"
            line, note = split_note(raw.rstrip("\n"))
            if not line.strip():
                continue
            if not line.startswith(" "):
                words = line.split()
                if len(words) != 2 or words[0] not in ("record", "enum", "union"):
                    raise SchemaError(f"{where}: expected 'record|enum|union Name'")
                name = words[1]
                if name in types:
                    raise SchemaError(f"{where}: {name} is defined twice")
                for part in name.split("."):
                    cxx_name(part, where)
                current = Type(words[0], name, stem, where, note)
                types[name] = current
                order.append(name)
                continue
            if current is None:
                raise SchemaError(f"{where}: a member outside any type")
            words = line.split()
            if current.kind == "record":
                if len(words) < 4:
                    raise SchemaError(f"{where}: expected 'member key type presence'")
                name, key, type_text = words[0], words[1], words[2]
                rest = line.split(None, 3)[3].strip()
                constant = None
                if rest in ("required", "optional", "nullable"):
                    presence = rest
                else:
                    match = re.fullmatch(r"(optional )?constant (.+)", rest)
                    if not match:
                        raise SchemaError(f"{where}: unknown presence {rest!r}")
                    presence = "optional-constant" if match.group(1) else "constant"
                    constant = json.loads(match.group(2))
                    if not (isinstance(constant, str) or constant is True):
                        raise SchemaError(f"{where}: a constant is a string or true")
                member = Member(cxx_name(name, where), key, parse_type(type_text, where), presence, constant, note,
                                where)
                if constant is not None and member.type != (("string",) if isinstance(constant, str) else ("boolean",)):
                    raise SchemaError(f"{where}: the constant does not fit the member's type")
                if any(m.key == key for m in current.members):
                    raise SchemaError(f"{where}: the key {key} is used twice")
                current.members.append(member)
            elif current.kind == "enum":
                match = re.fullmatch(r"\s+(\w+)\s+(\".*\")", line)
                if not match:
                    raise SchemaError(f"{where}: expected 'name \"raw value\"'")
                current.members.append((cxx_name(match.group(1), where), json.loads(match.group(2)), note))
            else:
                if words[0] == "try":
                    current.trial = words[1:]
                    continue
                if len(words) != 2:
                    raise SchemaError(f"{where}: expected 'case Type' or 'try case...'")
                current.members.append((cxx_name(words[0], where), words[1], note))
    return stem


def resolve(types):
    for type_ in types.values():
        if "." in type_.name:
            parent = type_.name.rsplit(".", 1)[0]
            if parent not in types or types[parent].kind != "record":
                raise SchemaError(f"{type_.where}: {type_.name} is nested in no record of the schema")
            if types[parent].schema != type_.schema:
                raise SchemaError(f"{type_.where}: {type_.name} is not in its record's file")
            types[parent].nested.append(type_)
        if type_.kind == "record":
            for member in type_.members:
                for named in named_in(member.type):
                    if named not in types:
                        raise SchemaError(f"{member.where}: unknown type {named}")
        if type_.kind == "union":
            if not type_.members:
                raise SchemaError(f"{type_.where}: a union needs forms")
            for case, named, _ in type_.members:
                if named not in types or types[named].kind != "record":
                    raise SchemaError(f"{type_.where}: the form {named} is no record of the schema")
                if case in ("value", "kind", "Case", "CodingTag"):
                    raise SchemaError(f"{type_.where}: {case} cannot name a form")
            cases = [case for case, _, _ in type_.members]
            if type_.trial is None:
                # More members first; declaration order among equals.
                counts = {case: len(types[named].members) for case, named, _ in type_.members}
                type_.trial = sorted(cases, key=lambda case: -counts[case])
            elif sorted(type_.trial) != sorted(cases):
                raise SchemaError(f"{type_.where}: 'try' must name every form once")
        if type_.kind == "enum":
            for name, _, _ in type_.members:
                if name in ("rawValue", "description", "CodingTag"):
                    raise SchemaError(f"{type_.where}: {name} cannot name a value")


def top(name):
    return name.split(".")[0]


def dependencies(types, type_):
    """Named types this type (and what it nests) needs complete, as top-level names."""
    needed = set()
    stack = [type_]
    while stack:
        current = stack.pop()
        stack.extend(current.nested)
        if current.kind == "record":
            for member in current.members:
                needed.update(named_in(member.type))
        elif current.kind == "union":
            needed.update(named for _, named, _ in current.members)
    found = {top(name) for name in needed}
    if top(type_.name) in found:
        inner = [name for name in needed if top(name) == top(type_.name)]
        if any(name == type_.name or not name.startswith(type_.name + ".") for name in inner):
            raise SchemaError(f"{type_.where}: {type_.name} holds itself")
    found.discard(top(type_.name))
    return found


def sort_types(types, order):
    """Top-level types in an order where each comes after what it holds."""
    tops = [name for name in order if "." not in name]
    deps = {name: dependencies(types, types[name]) for name in tops}
    placed, result, visiting = set(), [], set()

    def visit(name):
        if name in placed:
            return
        if name in visiting:
            raise SchemaError(f"{types[name].where}: {name} holds itself through other types")
        visiting.add(name)
        for dep in sorted(deps[name], key=tops.index):
            visit(dep)
        visiting.discard(name)
        placed.add(name)
        result.append(name)

    for name in tops:
        visit(name)
    return result, deps


def check_file_order(needs):
    """Each file's header includes those of the files it needs, so they must not need each other."""
    state = {}

    def visit(stem, trail):
        if state.get(stem) == "done":
            return
        if state.get(stem) == "open":
            raise SchemaError("the schema files need each other: " + " -> ".join(trail + [stem]))
        state[stem] = "open"
        for other in sorted(needs[stem]):
            visit(other, trail + [stem])
        state[stem] = "done"

    for stem in needs:
        visit(stem, [])


# ---------------------------------------------------------------------------------------------
# Records: C++


def member_type(member):
    base = cxx_type(member.type)
    if member.presence in ("optional", "nullable", "optional-constant"):
        return f"std::optional<{base}>"
    return base


def declare(type_, indent, out):
    inner = indent + "  "
    out.extend(comment(type_.note, indent))
    out.append(f"{indent}struct {type_.leaf} {{")
    out.append(f"{inner}using CodingTag = void;")
    if type_.kind == "record":
        for nested in type_.nested:
            declare(nested, inner, out)
        for member in type_.members:
            init = ""
            if member.presence == "constant":
                init = f"{{{cxx_string(member.constant)}}}" if isinstance(member.constant, str) else "{true}"
            elif member.type[0] in ("integer", "double", "boolean") and member.presence in ("required",):
                init = "{}"
            out.extend(comment(member.note, inner))
            out.append(f"{inner}{member_type(member)} {member.name}{init};")
        keys = ", ".join(cxx_string(member.key) for member in type_.members)
        out.append(f"{inner}// The keys of the JSON form, in the order the members are read.")
        out.append(f"{inner}static constexpr std::array<std::string_view, {len(type_.members)}> codingKeys{{{keys}}};")
    elif type_.kind == "enum":
        out.append(f"{inner}std::string rawValue;")
        for name, _, note in type_.members:
            out.extend(comment(note, inner))
            out.append(f"{inner}static const {type_.leaf} {name};")
        out.append(f"{inner}const std::string& description() const {{ return rawValue; }}")
    else:
        cases = ", ".join(case for case, _, _ in type_.members)
        forms = ", ".join("::".join(named.split(".")) for _, named, _ in type_.members)
        out.append(f"{inner}enum class Case {{ {cases} }};")
        out.append(f"{inner}std::variant<{forms}> value;")
        out.append(f"{inner}Case kind() const {{ return static_cast<Case>(value.index()); }}")
        for index, (case, named, note) in enumerate(type_.members):
            form = "::".join(named.split("."))
            upper = case[:1].upper() + case[1:]
            out.extend(comment(note, inner))
            out.append(f"{inner}static {type_.leaf} {case}({form} form) {{")
            out.append(f"{inner}  return {{decltype(value)(std::in_place_index<{index}>, std::move(form))}};")
            out.append(f"{inner}}}")
            out.append(f"{inner}const {form}* as{upper}() const {{ return std::get_if<{index}>(&value); }}")
            out.append(f"{inner}{form}* as{upper}() {{ return std::get_if<{index}>(&value); }}")
    out.append(f"{inner}friend bool operator==(const {type_.leaf}&, const {type_.leaf}&) = default;")
    out.append(f"{indent}}};")


def declare_functions(type_, out):
    t = type_.cxx
    out.append(f"void decode(const nlohmann::json& json, Coding::CodingPath& path, {t}& value);")
    out.append(f"nlohmann::json encode(const {t}& value);")
    out.append(f"std::size_t hashValue(const {t}& value);")
    out.append(f"void to_json(nlohmann::json& json, const {t}& value);")
    out.append(f"void from_json(const nlohmann::json& json, {t}& value);")


def define_functions(type_, out):
    t = type_.cxx
    out.append(f"void decode(const nlohmann::json& json, Coding::CodingPath& path, {t}& value) {{")
    if type_.kind == "record":
        if type_.members:
            out.append("  const auto& object = Coding::objectOf(json, path);")
        else:
            out.append("  Coding::objectOf(json, path);")
        for member in type_.members:
            reader = {"required": "required", "constant": "required", "optional": "optional",
                      "optional-constant": "optional", "nullable": "nullable"}[member.presence]
            key = cxx_string(member.key)
            out.append(f"  Coding::{reader}(object, {key}, path, value.{member.name});")
            if member.constant is not None:
                expected = cxx_string(member.constant) if isinstance(member.constant, str) else "true"
                out.append(f"  Coding::constant(value.{member.name}, {expected}, {key}, path);")
    elif type_.kind == "enum":
        out.append("  value.rawValue = Coding::stringOf(json, path);")
    else:
        indices = {case: index for index, (case, _, _) in enumerate(type_.members)}
        for case in type_.trial:
            index = indices[case]
            form = "::".join(type_.members[index][1].split("."))
            out.append("  {")
            out.append(f"    {form} form;")
            out.append("    if (Coding::attempt(json, path, form)) {")
            out.append(f"      value.value.emplace<{index}>(std::move(form));")
            out.append("      return;")
            out.append("    }")
            out.append("  }")
        out.append(f"  Coding::noneOfItsForms(path, {cxx_string(type_.leaf)});")
    out.append("}")
    out.append("")
    out.append(f"nlohmann::json encode(const {t}& value) {{")
    if type_.kind == "record":
        out.append("  auto json = nlohmann::json::object();")
        for member in type_.members:
            key = cxx_string(member.key)
            if member.presence in ("optional", "optional-constant"):
                out.append(f"  if (value.{member.name}) json[{key}] = Coding::write(*value.{member.name});")
            elif member.presence == "nullable":
                out.append(f"  json[{key}] = value.{member.name} ? Coding::write(*value.{member.name}) : nullptr;")
            else:
                out.append(f"  json[{key}] = Coding::write(value.{member.name});")
        out.append("  return json;")
    elif type_.kind == "enum":
        out.append("  return value.rawValue;")
    else:
        out.append("  switch (value.value.index()) {")
        for index in range(len(type_.members)):
            out.append(f"    case {index}:")
            out.append(f"      return Coding::write(std::get<{index}>(value.value));")
        out.append("  }")
        out.append("  return nullptr;")
    out.append("}")
    out.append("")
    out.append(f"std::size_t hashValue(const {t}& value) {{")
    out.append("  Coding::Hasher hasher;")
    if type_.kind == "record":
        for member in type_.members:
            out.append(f"  hasher(value.{member.name});")
    elif type_.kind == "enum":
        out.append("  hasher(value.rawValue);")
    else:
        out.append("  hasher.mix(value.value.index());")
        out.append("  std::visit([&hasher](const auto& form) { hasher(form); }, value.value);")
    out.append("  return hasher.value();")
    out.append("}")
    out.append("")
    out.append(f"void to_json(nlohmann::json& json, const {t}& value) {{ json = encode(value); }}")
    out.append(f"void from_json(const nlohmann::json& json, {t}& value) {{ Coding::fromJSON(json, value); }}")
    out.append("")


def records_header(namespace, headers, stem, names, types, includes):
    out = [GENERATED.format(source=f"{stem}.records"), "#pragma once", ""]
    for include in sorted(includes):
        out.append(f'#include "{headers}/{include}.hpp"')
    out += ['#include "Tandry/Coding/RecordCoding.hpp"', '#include "Tandry/Text/Date.hpp"', '#include "Tandry/Text/JSONValue.hpp"',
            "", "#include <nlohmann/json.hpp>", ""]
    out += [f"#include <{h}>" for h in ("array", "cstddef", "cstdint", "functional", "map", "optional", "string",
                                       "string_view", "utility", "variant", "vector")]
    out += ["", f"namespace {namespace} {{", ""] + core_names(namespace, ["Coding"])
    for name in names:
        type_ = types[name]
        declare(type_, "", out)
        for each in all_types(type_):
            if each.kind == "enum":
                for value, raw, _ in each.members:
                    out.append(f"inline const {each.cxx} {each.cxx}::{value}{{{cxx_string(raw)}}};")
        for each in all_types(type_):
            declare_functions(each, out)
        out.append("")
    out.append(f"}}  // namespace {namespace}")
    out.append("")
    for name in names:
        for each in all_types(types[name]):
            out.append(f"template <>\nstruct std::hash<{namespace}::{each.cxx}> : Tandry::Coding::Hash {{}};")
    out.append("")
    return "\n".join(out)


def records_source(namespace, headers, stem, names, types):
    out = [GENERATED.format(source=f"{stem}.records"), f'#include "{headers}/{camel_file(stem)}Records.hpp"', "",
           '#include "Tandry/Coding/RecordCoding.hpp"', "", f"namespace {namespace} {{", ""]
    for name in names:
        for each in all_types(types[name]):
            define_functions(each, out)
    out.append(f"}}  // namespace {namespace}")
    out.append("")
    return "\n".join(out)


def catalogue_header(namespace, headers):
    return "\n".join([
        GENERATED.format(source="the record schemas"), "#pragma once", "",
        '#include "Tandry/Coding/DecodingError.hpp"', "", "#include <nlohmann/json.hpp>", "",
        "#include <expected>", "#include <optional>", "#include <string_view>", "#include <vector>", "",
        f"namespace {namespace}::RecordCatalogue {{", "",
        "// Every type of the schemas by its schema name (\"User\", \"MFARequiredResponse.FactorsItem\").",
        "const std::vector<std::string_view>& names();",
        "// The document read as the named type and written again; nothing for a name it does not know.",
        "std::optional<std::expected<nlohmann::json, Coding::DecodingError>> roundTrip(std::string_view name,",
        "                                                                              const nlohmann::json& json);",
        "", f"}}  // namespace {namespace}::RecordCatalogue", ""])


def catalogue_source(namespace, headers, stems, order):
    out = [GENERATED.format(source="the record schemas"), f'#include "{headers}/RecordCatalogue.hpp"', ""]
    out += [f'#include "{headers}/{camel_file(stem)}Records.hpp"' for stem in stems]
    out += ['#include "Tandry/Coding/RecordCoding.hpp"', "", "#include <algorithm>", "#include <utility>", "",
            f"namespace {namespace}::RecordCatalogue {{", "", "namespace {", "",
            "using RoundTrip = nlohmann::json (*)(const nlohmann::json&);", "",
            "template <class T>", "nlohmann::json roundTripAs(const nlohmann::json& json) {",
            "  T value{};", "  Coding::CodingPath path;", "  decode(json, path, value);", "  return encode(value);",
            "}", ""]
    out += catalogue_lookup("RoundTrip", [(name, f"&roundTripAs<{'::'.join(name.split('.'))}>") for name in order])
    out += [
            "std::optional<std::expected<nlohmann::json, Coding::DecodingError>> roundTrip(std::string_view name,",
            "                                                                              const nlohmann::json& json) {",
            "  const auto& table = entries();",
            "  auto found = std::find_if(table.begin(), table.end(), [name](const auto& entry) { return entry.first == name; });",
            "  if (found == table.end()) return std::nullopt;",
            "  try {", "    return found->second(json);", "  } catch (const Coding::DecodingError& failure) {",
            "    return std::unexpected(failure);", "  }", "}", "",
            f"}}  // namespace {namespace}::RecordCatalogue", ""]
    return "\n".join(out)


# ---------------------------------------------------------------------------------------------
# Driver


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--namespace", required=True, help="C++ namespace of the generated types")
    parser.add_argument("--headers", required=True, help="include folder of the generated headers, e.g. Tandry/AuthAPI")
    parser.add_argument("--out", required=True, help="folder the include/ and src/ trees are written to")
    parser.add_argument("--list-outputs", action="store_true", help="print the files that would be written")
    parser.add_argument("--unit-size", type=int, default=5,
                        help="generated sources compiled together in one translation unit (GeneratedUnitN.cpp)")
    parser.add_argument("--route-support", default="",
                        help="include folder of the headers that generated routes use, e.g. Corvane/Backend")
    parser.add_argument("schemas", nargs="+")
    options = parser.parse_args()

    record_files = [path for path in options.schemas if path.endswith(".records")]
    operation_files = [path for path in options.schemas if path.endswith(".operations")]
    route_files = [path for path in options.schemas if path.endswith(".routes")]
    unknown = [path for path in options.schemas if path not in record_files + operation_files + route_files]
    if unknown:
        sys.exit(f"tandry_codegen: {unknown[0]} is neither .records, .operations nor .routes")

    include_dir = os.path.join(options.out, "include", options.headers)
    source_dir = os.path.join(options.out, "src", options.headers)
    stems = [os.path.splitext(os.path.basename(path))[0] for path in record_files]
    outputs = []
    for stem in stems:
        outputs.append(os.path.join(include_dir, f"{camel_file(stem)}Records.hpp"))
        outputs.append(os.path.join(source_dir, f"{camel_file(stem)}Records.cpp"))
    if record_files:
        outputs += [os.path.join(include_dir, "RecordCatalogue.hpp"), os.path.join(source_dir, "RecordCatalogue.cpp")]
    if operation_files:
        outputs += tandry_operations.outputs(include_dir, source_dir, operation_files)
    if route_files:
        outputs += tandry_routes.outputs(include_dir, source_dir, route_files)
    sources = [path for path in outputs if path.endswith(".cpp")]
    units = [os.path.join(source_dir, f"GeneratedUnit{index + 1}.cpp") for index in range(
        (len(sources) + options.unit_size - 1) // options.unit_size)]
    outputs += units
    if options.list_outputs:
        print(";".join(outputs))
        return

    try:
        types, order = {}, []
        for path in record_files:
            read_records(path, types, order)
        resolve(types)
        sorted_tops, deps = sort_types(types, order)
        needs = {stem: {types[dep].schema for name in sorted_tops if types[name].schema == stem for dep in deps[name]
                        if types[dep].schema != stem} for stem in stems}
        check_file_order(needs)
        for stem in stems:
            names = [name for name in sorted_tops if types[name].schema == stem]
            includes = {camel_file(types[dep].schema) + "Records" for name in names for dep in deps[name]
                        if types[dep].schema != stem}
            write_if_changed(os.path.join(include_dir, f"{camel_file(stem)}Records.hpp"),
                             records_header(options.namespace, options.headers, stem, names, types, includes))
            write_if_changed(os.path.join(source_dir, f"{camel_file(stem)}Records.cpp"),
                             records_source(options.namespace, options.headers, stem, names, types))
        if record_files:
            write_if_changed(os.path.join(include_dir, "RecordCatalogue.hpp"),
                             catalogue_header(options.namespace, options.headers))
            write_if_changed(os.path.join(source_dir, "RecordCatalogue.cpp"),
                             catalogue_source(options.namespace, options.headers, stems, order))
        if operation_files:
            tandry_operations.generate(options, operation_files, types)
        if route_files:
            tandry_routes.generate(options, route_files)
        # A few translation units, each including several generated sources, so that the build
        # parses the shared headers a few times rather than once per file.
        for index, unit in enumerate(units):
            part = sources[index * options.unit_size:(index + 1) * options.unit_size]
            text = GENERATED.format(source="the schemas") + "\n" + "".join(
                f'#include "{os.path.basename(path)}"\n' for path in part)
            write_if_changed(unit, text)
    except SchemaError as failure:
        sys.exit(f"tandry_codegen: {failure}")


if __name__ == "__main__":
    main()
