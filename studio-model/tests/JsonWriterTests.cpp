/*
 * Pins the exact bytes the JSON writer produces and the errors it and the reader give back. The
 * writing tests build a value with nlohmann::json, pass it through the writer and compare the
 * text, or parse the text again to show that nothing was lost. Results carry either a value or an
 * error message, so the refusal tests compare the message. The reader test covers the nesting
 * limit and the typed lookups of members.
 */
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "VezuveVor/base/JsonReader.hpp"
#include "VezuveVor/base/JsonWriter.hpp"

namespace json_writer_tests {

using namespace VezuveVor;
using nlohmann::json;

namespace {
// Takes the value straight out of the result, so it suits documents the writer accepts; refusals
// are tested on write itself, where the error can be read.
std::string compact(const json& value) { return JsonWriter::write(value, JsonWriter::Layout::compact).value(); }
}  // namespace

TEST(JsonWriter, PrettyLayoutSortsKeysAndIndentsByTwo) {
  json value = json::parse(R"({"b":[1,{"z":true,"a":null}],"a":"takes/x.caf","e":{},"f":[]})");
  EXPECT_EQ(JsonWriter::write(value, JsonWriter::Layout::pretty).value(),
            "{\n"
            "  \"a\" : \"takes/x.caf\",\n"
            "  \"b\" : [\n"
            "    1,\n"
            "    {\n"
            "      \"a\" : null,\n"
            "      \"z\" : true\n"
            "    }\n"
            "  ],\n"
            "  \"e\" : {},\n"
            "  \"f\" : []\n"
            "}");
}

TEST(JsonWriter, KeysSortByTheirBytes) {
  json value = json::object();
  // Bytes compare as unsigned: "Z" (0x5A) comes before "a" (0x61), and the key starting with 0xC3
  // comes last instead of first. A key that is a prefix of another sorts ahead of it, as "source"
  // does before "sourceLength".
  for (const char* key : {"sourceStart", "source", "sourceLength", "Zed", "\xc3\xa9t\xc3\xa9", "a"}) value[key] = 0;
  EXPECT_EQ(compact(value),
            "{\"Zed\":0,\"a\":0,\"source\":0,\"sourceLength\":0,\"sourceStart\":0,\"\xc3\xa9t\xc3\xa9\":0}");
}

TEST(JsonWriter, WritesValuesInTheirShortestForm) {
  struct Row {
    json value;
    std::string text;
  };
  const Row rows[] = {
      {json(0.1), "0.1"},
      {json(1.0), "1"},
      {json(0.85), "0.85"},
      {json(1e21), "1e+21"},
      {json(-2.5e-7), "-2.5e-07"},
      {json(std::int64_t{-9223372036854775807 - 1}), "-9223372036854775808"},
      {json(std::uint64_t{18446744073709551615u}), "18446744073709551615"},
      {json("a/b \"q\" \\ \n\t\x01"), R"("a/b \"q\" \\ \n\t\u0001")"},
      {json("caf\xc3\xa9 \xf0\x9f\x8e\x99"), "\"caf\xc3\xa9 \xf0\x9f\x8e\x99\""},
  };
  for (const auto& row : rows) EXPECT_EQ(compact(row.value), row.text) << row.text;
}

TEST(JsonWriter, DoublesReadBackExactly) {
  for (double d : {0.1, 1.0 / 3.0, 6.02214076e23, -1e-300, 15.848931924611133}) {
    auto bytes = compact(json(d));
    // Compares with exact equality on purpose: the short text must still name the very same
    // double.
    EXPECT_EQ(json::parse(bytes).get<double>(), d) << bytes;
  }
}

TEST(JsonWriter, RefusesValuesWithoutJsonForm) {
  // A bad number inside an object refuses the whole document.
  EXPECT_EQ(JsonWriter::write(json{{"a", std::nan("")}}, JsonWriter::Layout::pretty).error(), "number is not finite");
  EXPECT_EQ(JsonWriter::write(json(std::numeric_limits<double>::infinity()), JsonWriter::Layout::compact).error(),
            "number is not finite");
  // The byte 0xFF occurs nowhere in UTF-8. The next text has the shape of a three-byte sequence
  // but encodes the surrogate U+D800, which UTF-8 forbids.
  EXPECT_EQ(JsonWriter::write(json("bad \xff byte"), JsonWriter::Layout::compact).error(), "text is not UTF-8");
  EXPECT_EQ(JsonWriter::write(json("\xed\xa0\x80"), JsonWriter::Layout::compact).error(), "text is not UTF-8");
}

TEST(JsonReader, LimitsNestingAndTellsIntegersFromDoubles) {
  // The 300 arrays are closed properly, so depth is the one reason left to refuse them.
  std::string deep(300, '[');
  deep += std::string(300, ']');
  EXPECT_EQ(JsonReader::parse(deep).error(), "nesting deeper than 256");
  // The two real levels equal the limit of 2, so the limit itself is still allowed.
  EXPECT_TRUE(JsonReader::parse("[[\"[[[[\"]]", 2).has_value());  // brackets inside strings do not count
  EXPECT_FALSE(JsonReader::parse("{\"a\":").has_value());

  EXPECT_FALSE(JsonReader::parse("[1e400]").has_value());  // beyond double range: refused, not infinity
  json doc = json::parse(R"({"i":5,"d":5.0,"big":18446744073709551615,"n":null})");
  EXPECT_EQ(JsonReader::int64(doc, "i").value(), 5);
  EXPECT_EQ(JsonReader::int64(doc, "d").error(), "d: expected an integer");
  // 18446744073709551615 fits an unsigned 64-bit integer but not a signed one, so it is refused
  // and not wrapped to -1.
  EXPECT_EQ(JsonReader::int64(doc, "big").error(), "big: integer out of range");
  EXPECT_EQ(JsonReader::number(doc, "i").value(), 5.0);
  // A null member counts as absent: the optional lookup gives an empty value, the required one
  // below reports it missing.
  EXPECT_EQ(JsonReader::optionalInt64(doc, "n").value(), std::nullopt);
  EXPECT_EQ(JsonReader::int64(doc, "n").error(), "n: missing");
}

TEST(JsonWriter, SlashesAreEscapedOnlyWhenAsked) {
  const json value = {{"a/b", "takes/x.caf"}};
  EXPECT_EQ(compact(value), R"({"a/b":"takes/x.caf"})");
  const std::string escaped =
      JsonWriter::write(value, JsonWriter::Layout::compact, JsonWriter::Slashes::escaped).value();
  EXPECT_EQ(escaped, R"({"a\/b":"takes\/x.caf"})");
  // The escaped slash is another spelling of the same JSON string, so parsing gives back the
  // original value.
  EXPECT_EQ(json::parse(escaped), value);
}

}  // namespace json_writer_tests
