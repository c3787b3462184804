/*
 * Holds the JSON scanner to nlohmann's parser: the same bytes go through both, and the verdict and
 * the events must agree. One recorder serves as handler for either side and writes each event down
 * as text. The inputs are a table of hand-picked rows, long runs broken off at each place, and one
 * document damaged byte by byte. No expected result is written out, so nlohmann's behaviour is the
 * standard. A last test checks that the scanner stops when its handler refuses.
 */
#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/JsonScanner.hpp"

namespace json_scanner_tests {

using namespace VezuveVor::JsonReader;

namespace {

// Every event as text (doubles by their bits); refuses to go on after `stopAfter` events.
struct Recorder {
  std::vector<std::string> events;
  std::size_t stopAfter = SIZE_MAX;
  bool failed = false;

  // The event that reaches stopAfter is still recorded, and only then does the answer turn false.
  // At the default the limit is never met in practice.
  bool add(std::string event) {
    events.push_back(std::move(event));
    return events.size() < stopAfter;
  }
  bool null() { return add("null"); }
  bool boolean(bool v) { return add(v ? "true" : "false"); }
  bool number_integer(std::int64_t v) { return add("int " + std::to_string(v)); }
  bool number_unsigned(std::uint64_t v) { return add("unsigned " + std::to_string(v)); }
  // Comparing bits tells -0.0 from 0.0 and shows a last digit rounded differently, which printed
  // decimals could hide.
  bool number_float(double v, const std::string&) {
    char bits[32];
    std::snprintf(bits, sizeof bits, "%016llx", static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(v)));
    return add(std::string("double ") + bits);
  }
  bool string(std::string& v) { return add("string " + v); }
  // JSON text never yields this event, but nlohmann's handler interface asks for it.
  bool binary(nlohmann::json::binary_t&) { return add("binary"); }
  bool key(std::string& v) { return add("key " + v); }
  bool start_object(std::size_t) { return add("{"); }
  bool end_object() { return add("}"); }
  bool start_array(std::size_t) { return add("["); }
  bool end_array() { return add("]"); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    failed = true;
    return false;
  }
};

struct Outcome {
  bool accepted;
  std::vector<std::string> events;
};

Outcome ofNlohmann(const std::string& bytes) {
  Recorder r;
  const bool accepted = nlohmann::json::sax_parse(bytes.begin(), bytes.end(), &r) && !r.failed;
  // Events before a refusal are dropped, so both sides need only agree on refusing and not on how
  // far they got.
  return {accepted, accepted ? r.events : std::vector<std::string>{}};
}

Outcome ofScanner(const std::string& bytes) {
  Recorder r;
  // Stopping early or failing counts as a refusal; only a text taken whole is accepted.
  const bool accepted = scan(bytes, r) == Scanned::whole;
  return {accepted, accepted ? r.events : std::vector<std::string>{}};
}

// The scanner takes what nlohmann takes, with the same events, and refuses what it refuses.
void expectSame(const std::string& bytes) {
  const Outcome ours = ofScanner(bytes);
  const Outcome theirs = ofNlohmann(bytes);
  EXPECT_EQ(ours.accepted, theirs.accepted) << bytes;
  EXPECT_EQ(ours.events, theirs.events) << bytes;
}

}  // namespace

TEST(JsonScanner, TakesAndRefusesWhatNlohmannDoes) {
  // A repeated key must give its events twice. The widest integers, such as 18446744073709551615,
  // stay integers, and one step beyond they become doubles. Rows end at their first zero byte, so
  // a zero can appear here only as an escape; raw zero bytes come with the damaged document below.
  const char* rows[] = {
      // Values and white space.
      "{}",
      "[]",
      " \t\r\n[ ]\n",
      "null",
      "true",
      "false",
      "\"\"",
      "0",
      "-0",
      "{\"a\":{\"b\":[[],{}]},\"a\":1}",
      "[1,[2,[3]],{\"k\":[true,false,null]}]",
      "{\"a\" : 1 , \"b\" :\n2}",
      // Numbers: integers of every width, doubles, the grammar's edges.
      "[9223372036854775807,-9223372036854775808,18446744073709551615]",
      "[18446744073709551616,-9223372036854775809,123456789012345678901234567890]",
      "[0.1,-0.0,1e5,1E+5,2.5e-3,1.7976931348623157e308,4.9e-324,2.2250738585072014e-308,0.30000000000000004]",
      "[3.141592653589793238462643383279,1e22,1e23,9007199254740993]",
      "01",
      "1.",
      ".5",
      "+1",
      "-",
      "1e",
      "1e+",
      "--1",
      "0x10",
      "1.5e999",
      "-1e400",
      "NaN",
      "Infinity",
      "[1 2]",
      "1 2",
      // Strings: escapes, surrogates, UTF-8 of every length and what RFC 3629 forbids.
      "\"a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\"",
      "\"\\u0041\\u00e9\\u20AC\\ud83d\\ude00\\u0000\"",
      "\"\\ud83d\"",
      "\"\\ude00\"",
      "\"\\ud83d\\u0041\"",
      "\"\\ud83dx\"",
      "\"\\u12\"",
      "\"\\u12G4\"",
      "\"\\x\"",
      "\"a\tb\"",
      "\"a\nb\"",
      "\"\x7f\"",
      "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf\"",
      "\"\xc0\xaf\"",
      "\"\xc1\xbf\"",
      "\"\xe0\x9f\xbf\"",
      "\"\xed\xa0\x80\"",
      "\"\xed\x9f\xbf\"",
      "\"\xf0\x8f\xbf\xbf\"",
      "\"\xf4\x90\x80\x80\"",
      "\"\xf5\x80\x80\x80\"",
      "\"\x80\"",
      "\"\xc3\"",
      "\"\xe2\x82\"",
      "\"\xc3(\"",
      "\"abc",
      // Byte order marks, structure and literals gone wrong.
      "\xef\xbb\xbf{}",
      "\xef\xbb{}",
      "\xef{}",
      " \xef\xbb\xbf{}",
      "",
      "   ",
      "{",
      "[",
      "]",
      "}",
      "[1,]",
      "{\"a\":1,}",
      "{\"a\"}",
      "{\"a\" 1}",
      "{1:2}",
      "{\"a\":1 \"b\":2}",
      "[}",
      "{]",
      "tru",
      "truex",
      "nul",
      "[true false]",
      "{}x",
      "{} {}",
      "\"a\"\"b\"",
      "[\"a\":1]",
  };
  for (const char* row : rows) expectSame(row);
}

// Long runs of text and of white space are taken many bytes at a time: whatever ends a run (a
// quote, an escape, a control character, a multi-byte sequence, a bad byte, the end of the bytes)
// counts wherever it falls in such a step.
TEST(JsonScanner, WhatEndsALongRunCountsAtEveryPlace) {
  const std::string enders[] = {"\"", "\\n", "\\u00e9", "\x01", "\x1f", "\xc3\xa9", "\xe2\x82", "\x80", "\x7f", ""};
  const std::string blanks[] = {" ", "\n", "\t", "\r", "x", "\x0b", "\xa0", ""};
  // Up to 39 bytes before the ender put it at each offset of a step of 8, 16 or 32 bytes, and also
  // past the first step.
  for (std::size_t at = 0; at < 40; ++at) {
    for (const std::string& ender : enders) {
      expectSame("[\"" + std::string(at, 'a') + ender + std::string(20, 'b') + "\"]");
      // No closing quote is added, so apart from the row that is itself a quote the text ends
      // inside the string.
      expectSame("\"" + std::string(at, 'a') + ender);
    }
    for (const std::string& blank : blanks) {
      expectSame("[" + std::string(at, ' ') + blank + std::string(20, ' ') + "1]");
      // The array is never closed, so the bytes run out within or just after the white space.
      expectSame("[1" + std::string(at, '\n') + blank);
    }
  }
}

TEST(JsonScanner, EveryDamageOfADocumentIsJudgedAsNlohmannJudgesIt) {
  // The document mixes a byte order mark, escapes, a surrogate pair, raw multi-byte text, several
  // kinds of number, literals and empty containers, so that the damage below falls on each of
  // them.
  const std::string document =
      "\xef\xbb\xbf{\"t\xc3\xa9xt\" : \"\\u00e9\\ud83d\\ude00\\n\xe2\x82\xac\", \"n\" : [0, -12, 3.5e-2, "
      "18446744073709551615, 1E3], \"o\" : {\"a\" : [true, false, null, {}], \"b\" : []}}";
  expectSame(document);
  const char replacements[] = {'"', '\\', '{', '}', '[', ']', ',', ':', '0', '-', 'e', '.', ' ', 'x', '\x80', '\0'};
  for (std::size_t at = 0; at < document.size(); ++at) {
    // Three kinds of damage at each place: the text cut off there, that byte left out, and that
    // byte replaced by each of 16 others. Some results are still valid JSON, so agreement is
    // tested on both verdicts.
    expectSame(document.substr(0, at));
    expectSame(document.substr(0, at) + document.substr(at + 1));
    for (char c : replacements) {
      std::string damaged = document;
      damaged[at] = c;
      expectSame(damaged);
    }
  }
}

TEST(JsonScanner, StopsWhereTheHandlerSaysSo) {
  const std::string bytes = R"({"a":[1,"x",{"b":null}],"c":true})";
  // A run without a limit counts the events, 13 here. The loop stays below that, so each run is
  // refused before the last event.
  const std::size_t all = ofScanner(bytes).events.size();
  for (std::size_t n = 1; n < all; ++n) {
    Recorder r;
    r.stopAfter = n;
    EXPECT_EQ(scan(bytes, r), Scanned::stopped) << n;
    // Exactly n events means that nothing more was reported after the handler said no.
    EXPECT_EQ(r.events.size(), n);
  }
}

}  // namespace json_scanner_tests
