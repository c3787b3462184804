/*
 * Checks how episode documents are read and written, mostly by running the same input through two
 * routes and comparing the results. One route is EpisodeCoding::decode and encode on the bytes;
 * the other parses the whole JSON value and uses the record readers and writers on it.
 * readStreamed and readFromValue each end in a single string, the re-encoded document or the error
 * text, so one comparison covers accepted and refused input alike. Document files under
 * fixtures/documents and fixtureEpisode supply the starting points, which later tests alter member
 * by member or byte by byte. The two must be kept in step: valid-10.json has to hold exactly the
 * bytes that fixtureEpisode encodes to.
 */
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "EpisodeFixture.hpp"
#include "PackageFiles.hpp"
#include "VezuveVor/base/JsonReader.hpp"
#include "VezuveVor/base/JsonWriter.hpp"
#include "VezuveVor/document/EpisodeCoding.hpp"

namespace episode_document_tests {

using namespace VezuveVor;

namespace {

// Turns a decode into one comparable string. The format tested is that of the episode in memory,
// so "ok" for format-3.json means that decoding also raised its format to 10; had it stayed at 3,
// the result would be "format 3".
std::string outcome(const std::string& file) {
  auto episode = EpisodeCoding::decode(slurp("fixtures/documents/" + file));
  if (!episode) return episode.error().description();
  return episode->format == 10 ? "ok" : "format " + std::to_string(episode->format);
}

}  // namespace

TEST(EpisodeDocument, ReadsEveryFormatAndRefusesWhatIsNoEpisode) {
  struct Row {
    const char* file;
    const char* outcome;
  };
  // The expected errors come from description(), which puts the kind of error before its text. The
  // comparisons further down use the bare text, so the same failure reads "not an episode" there
  // and "damaged: not an episode" here.
  const Row rows[] = {
      {"valid-10.json", "ok"},
      {"valid-unknown-keys.json", "ok"},
      {"golden.json", "ok"},
      {"format-0.json", "ok"},
      {"format-1.json", "ok"},
      {"format-2.json", "ok"},
      {"format-3.json", "ok"},
      {"format-4.json", "ok"},
      {"format-5.json", "ok"},
      {"format-6.json", "ok"},
      {"format-7.json", "ok"},
      {"format-8.json", "ok"},
      {"format-9.json", "ok"},
      {"format-11.json", "newer format 11"},
      {"damaged-empty.json", "damaged: not an episode"},
      {"damaged-array.json", "damaged: not an episode"},
      {"damaged-no-format.json", "damaged: not an episode"},
      {"damaged-string-format.json", "damaged: not an episode"},
      {"damaged-double-format.json", "damaged: not an episode"},
      {"damaged-not-json.json", "damaged: not an episode"},
      {"damaged-no-rundown.json", "damaged: rundown: missing"},
      {"damaged-anchor.json", "damaged: clips[0].anchor: unknown anchor middle"},
      {"damaged-overflow.json", "damaged: sources[0].frames: integer out of range"},
      {"damaged-rule.json", "damaged: k_one used twice"},
  };
  // The left side is a std::string, so the outcome is compared by content and not by pointer.
  // EXPECT lets the remaining files run after a mismatch, and the file name tells which row
  // failed.
  for (const auto& row : rows) EXPECT_EQ(outcome(row.file), row.outcome) << row.file;
}

TEST(EpisodeDocument, OlderFormatsReadTheirLaterKeysAsDefaults) {
  const Episode current = EpisodeCoding::decode(slurp("fixtures/documents/valid-10.json")).value();
  struct Row {
    const char* file;
    bool rundown, sound, packaging, moments, release;
  };
  // The flags say what a document of that format still carries. They grow with the number from 1
  // upwards, but format 0 expects a rundown where format 1 expects none, so the rows can't be
  // replaced by a comparison of numbers. For example, format 3 must give the current rundown and
  // sound.
  const Row rows[] = {
      {"format-1.json", false, false, false, false, false}, {"format-2.json", true, false, false, false, false},
      {"format-0.json", true, false, false, false, false},  {"format-3.json", true, true, false, false, false},
      {"format-5.json", true, true, true, false, false},    {"format-6.json", true, true, true, true, false},
      {"format-7.json", true, true, true, true, true},
  };
  // An episode made without tracks supplies the default packaging and release, so the test need
  // not spell those defaults out and follows them when they change.
  Episode empty = Episode::init(EntityID{}, "", 0, {});
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    Episode e = EpisodeCoding::decode(slurp(std::string("fixtures/documents/") + row.file)).value();
    EXPECT_EQ(e.takes, current.takes);
    EXPECT_EQ(e.rundown, row.rundown ? current.rundown : Rundown{});
    // Marks share the rundown's flag: where the rundown is read the fixture's one mark must come
    // through, and where it isn't the list must be empty.
    EXPECT_EQ(e.marks.empty(), !row.rundown);
    // Without the key the sound must be absent altogether, not filled in with a standard sound.
    EXPECT_EQ(e.sound, row.sound ? current.sound : std::nullopt);
    EXPECT_EQ(e.packaging, empty.packaging);  // the fixture's packaging is empty in every format
    EXPECT_EQ(e.release, empty.release);
    EXPECT_FALSE(e.research || e.scene);
  }
}

TEST(EpisodeDocument, WritesTheGoldenBytes) {
  // The golden document holds every optional record; reading and writing it gives its bytes.
  const std::string golden = slurp("fixtures/documents/golden.json");
  // Equality of the bytes holds the key order, the indentation and the form of numbers in place,
  // which comparing two episodes would not notice.
  auto episode = EpisodeCoding::decode(golden);
  ASSERT_TRUE(episode) << episode.error().description();
  EXPECT_EQ(EpisodeCoding::encode(*episode).value(), golden);
  // Ties the episode built in code to its file on disk. A change to fixtureEpisode or to the
  // layout needs valid-10.json changed with it, and the tests that start from that file then see
  // the new content too.
  EXPECT_EQ(EpisodeCoding::encode(fixtureEpisode()).value(), slurp("fixtures/documents/valid-10.json"));
  EXPECT_NE(golden.find("\"file\" : \"takes/s_voice.caf\""), std::string::npos);  // bare slashes
}

TEST(EpisodeDocument, NewEpisodeKeysAndRoundTrip) {
  Episode e = Episode::makeNew("New", 1700000000, 2);
  std::string bytes = EpisodeCoding::encode(e).value();
  std::vector<std::string> order;
  // ordered_json keeps the members in the order of the text. A plain nlohmann::json would sort
  // them by key and so hide a wrong order.
  const auto parsed = nlohmann::ordered_json::parse(bytes);
  for (const auto& [key, value] : parsed.items()) order.push_back(key);
  // The keys come in alphabetical order. Optional records that a new episode doesn't have, such as
  // research and scene, leave no key behind, not even a null.
  EXPECT_EQ(order, (std::vector<std::string>{"clips", "created", "cuts", "format", "id", "language", "marks", "moments",
                                             "packaging", "release", "rundown", "sound", "sources", "takes", "title",
                                             "tracks"}));
  EXPECT_EQ(EpisodeCoding::decode(bytes).value(), e);
}

TEST(EpisodeDocument, WritesItsListsAsTheWholeValueIsWritten) {
  // The reference: the whole episode as one JSON value, written in one go. The writer's error
  // lacks the words "not encodable: " that encode puts into its own error text, so they are added
  // here to make failures comparable.
  const auto whole = [](const Episode& e) {
    auto bytes = JsonWriter::write(EpisodeCoding::toJson(e), JsonWriter::Layout::pretty);
    return bytes ? *bytes : "not encodable: " + bytes.error();
  };
  const auto encoded = [](const Episode& e) {
    auto bytes = EpisodeCoding::encode(e);
    return bytes ? *bytes : bytes.error().text;
  };
  // The second cut runs from a negative start to the largest signed 64-bit integer. Encoding has
  // to write such values as they are, for this test compares the writing and not the rules of an
  // episode.
  const std::vector<Cut> cuts = {{10, 20}, {-5, 9223372036854775807}};
  // The second id mixes a slash, which stays bare, with a quote, a backslash, a newline and a
  // control character, which JSON must escape, and a two-byte UTF-8 letter.
  const std::vector<Mark> marks = {{EntityID{"m1"}, Mark::Kind::retake, 5},
                                   {EntityID{"m/\"\\\xc3\xa9\n\x01"}, Mark::Kind::marker, -9}};
  struct Row {
    std::vector<Cut> cuts;
    std::vector<Mark> marks;
    const char* title;
    double scale;
  };
  // Covers each list full and empty, and both empty at once. One title holds the text of two empty
  // list members, which must stay part of the title and not be taken for the lists themselves. The
  // byte \xff occurs in no valid UTF-8 and NaN has no JSON form; the row with both checks that the
  // two routes report the same one of two errors.
  const Row rows[] = {
      {cuts, marks, "Fixture", 1.0},
      {{}, marks, "Fixture", 1.0},
      {cuts, {}, "\"cuts\" : []\n  \"marks\" : []", 1.0},
      {{}, {}, "Fixture", 1.0},
      {cuts, {{EntityID{"m\xff"}, Mark::Kind::retake, 5}}, "Fixture", 1.0},
      {cuts, {{EntityID{"m\xff"}, Mark::Kind::retake, 5}}, "Fixture", std::nan("")},
      {cuts, marks, "Fixture", std::nan("")},
  };
  for (const auto& row : rows) {
    Episode e = fixtureEpisode();
    e.cuts = row.cuts;
    e.marks = row.marks;
    e.title = row.title;
    // A scale of 1.0 just means that no scene is set, so the scale reaches the document in the NaN
    // rows alone.
    if (std::isnan(row.scale))
      e.scene = SceneVideo{{}, std::nullopt, Moment::Behind::cover, Moment::Captions::word, row.scale, {}, {}};
    EXPECT_EQ(encoded(e), whole(e)) << row.cuts.size() << " cuts, " << row.marks.size() << " marks, " << row.title;
  }
}

TEST(EpisodeDocument, EncodingFailsForValuesWithoutJsonForm) {
  Episode e = fixtureEpisode();
  // The remaining values are ordinary, so the NaN is the one thing that can make the encoding
  // fail.
  e.scene = SceneVideo{{}, std::nullopt, Moment::Behind::cover, Moment::Captions::word, std::nan(""), {}, {}};
  EXPECT_EQ(EpisodeCoding::encode(e).error(), DocumentError::damaged("not encodable: number is not finite"));
}

namespace {

// The reading of a whole JSON value: the record readers on the parsed document.
std::string readFromValue(const std::string& bytes) {
  // Mirrors the order of checks that decode must show from outside: JSON object, format, records,
  // rules. When a document breaks several of them, the first one decides the text, so reordering
  // these steps would change what the comparisons expect.
  auto json = JsonReader::parse(bytes);
  if (!json || !json->is_object()) return "not an episode";
  const auto* format = JsonReader::member(*json, "format");
  // A missing format and one that is no 64-bit integer, such as "10" in quotes, give the same
  // text.
  if (format == nullptr || !JsonReader::int64Value(*format)) return "not an episode";
  // Refused before the record readers run, so that a newer document is reported by its format and
  // not by some record whose shape has changed since.
  if (*JsonReader::int64Value(*format) > Episode::currentFormat)
    return DocumentError::newerFormat(*JsonReader::int64Value(*format)).text;
  auto episode = EpisodeCoding::fromJson(*json, *JsonReader::int64Value(*format));
  if (!episode) return episode.error();
  // Records that read well can still break the episode's rules, such as an id used twice. The
  // first problem stands for all of them, so the order in which problems are listed matters to the
  // comparison.
  auto problems = episode->problems();
  if (!problems.empty()) return problems.front();
  return EpisodeCoding::encode(*episode).value();
}

// Takes the error's bare text, without the kind that description() adds, to match what
// readFromValue returns.
std::string readStreamed(const std::string& bytes) {
  auto episode = EpisodeCoding::decode(bytes);
  if (!episode) return episode.error().text;
  return EpisodeCoding::encode(*episode).value();
}

// Each list's members put before the rest of the document without those keys read as reading
// the whole value reads them; later repeats of a key win.
template <std::size_t N>
void expectStreamedAsValue(const char* (&lists)[N], std::initializer_list<const char*> keys) {
  // Format 1 predates the marks, which come out empty for it, so this base checks that both routes
  // treat the added members alike in an older document too.
  for (const char* base : {"valid-10.json", "format-1.json"}) {
    nlohmann::json document = nlohmann::json::parse(slurp(std::string("fixtures/documents/") + base));
    // Takes out the base's own lists, so that the ones under test are the only ones unless a row
    // repeats a key on purpose. Erasing a key that isn't there does nothing.
    for (const char* key : keys) document.erase(key);
    // The compact dump starts with a brace, which is dropped here and put back in front of the
    // members. With "cuts":[],"marks":[] the result is {"cuts":[],"marks":[],"clips":... as one
    // object. A row must therefore hold at least one member and not end in a comma.
    const std::string rest = document.dump().substr(1);
    for (const char* members : lists) {
      const std::string bytes = std::string("{") + members + "," + rest;
      EXPECT_EQ(readStreamed(bytes), readFromValue(bytes)) << base << ": " << members;
    }
  }
}

}  // namespace

TEST(EpisodeDocument, StreamedListsReadAsTheWholeValueDoes) {
  const char* lists[] = {
      R"("cuts":[{"start":10,"end":20},{"end":40,"start":30}],"marks":[{"id":"m1","kind":"retake","at":5}])",
      R"("cuts":[],"marks":[])",
      R"("cuts":null,"marks":[])",
      R"("cuts":{"start":1},"marks":[])",
      R"("cuts":"x","marks":[])",
      R"("cuts":[{"start":1,"end":2},3],"marks":[])",
      R"("cuts":[{"start":1,"end":2},[{"start":1}]],"marks":[])",
      R"("cuts":[{"start":1,"end":2},{"start":1}],"marks":[])",
      R"("cuts":[{"start":null,"end":2}],"marks":[])",
      R"("cuts":[{"start":1.5,"end":2}],"marks":[])",
      R"("cuts":[{"start":true,"end":2}],"marks":[])",
      R"("cuts":[{"start":{"a":[1]},"end":2}],"marks":[])",
      R"("cuts":[{"start":18446744073709551615,"end":2}],"marks":[])",
      R"("cuts":[{"start":-5,"end":2,"start":7,"x":{"start":"no"}}],"marks":[])",
      R"("cuts":[{"start":1,"end":2}],"cuts":null,"marks":[])",
      R"("cuts":7,"cuts":[{"start":1,"end":2}],"marks":[])",
      R"("cuts":[{"start":"a"},{"end":"b"}],"cuts":[{"start":1,"end":2}],"marks":[])",
      R"("cuts":[],"marks":[{"id":"m1","kind":"nope","at":5}])",
      R"("cuts":[],"marks":[{"id":7,"kind":"retake","at":5}])",
      R"("cuts":[],"marks":[{"kind":"retake","at":5}])",
      R"("cuts":[],"marks":[{"id":"m1","kind":["retake"],"at":5}])",
      R"("cuts":[],"marks":[{"id":"m1","kind":"marker","at":-9223372036854775808}])",
      R"("cuts":[],"marks":[{"id":"m1","kind":"marker"}])",
      R"("cuts":[{"start":"a"}],"marks":[{"id":"m1"}])",
      R"("cuts":[],"marks":[{"id":"m1","kind":"marker","at":5},{"id":"m1","kind":"marker","at":6}])",
      R"("nested":{"cuts":[1],"marks":"x"},"cuts":[],"marks":[])",
      // Elements written in other ways than ours, and ones that are no JSON.
      "\"cuts\":[ {\t\"start\" :1 ,\r\n\"end\": 2 } ,{\"end\":4,\"start\":3}\n],\"marks\":[]",
      R"("cuts":[{}],"marks":[{}])",
      R"("cuts":[{"start":1,"end":2,"extra":3}],"marks":[])",
      R"("cuts":[{"st\u0061rt":1,"end":2}],"marks":[])",
      R"("cuts":[{"start":01,"end":2}],"marks":[])",
      R"("cuts":[{"start":-0,"end":2}],"marks":[])",
      R"("cuts":[{"start":1e3,"end":2000}],"marks":[])",
      R"("cuts":[{"start":1.0,"end":2}],"marks":[])",
      R"("cuts":[{"start":123456789012345678,"end":1234567890123456789}],"marks":[])",
      R"("cuts":[{"start":1,"end":9223372036854775808}],"marks":[])",
      R"("cuts":[{"start":1,"end":2x}],"marks":[])",
      R"("cuts":[{"start":1,"end":2,}],"marks":[])",
      R"("cuts":[{"start":1 "end":2}],"marks":[])",
      R"("cuts":[{"start":1,"end":2]],"marks":[])",
      R"("cuts":[{"start"},"marks":[])",
      R"("cuts":[],"marks":[{"id":"m\u00e9","kind":"retake","at":5}])",
      R"("cuts":[],"marks":[{"id":"m\"","kind":"retake","at":5}])",
      "\"cuts\":[],\"marks\":[{\"id\":\"m\xc3\xa9\",\"kind\":\"retake\",\"at\":5}]",
      "\"cuts\":[],\"marks\":[{\"id\":\"m\xff\",\"kind\":\"retake\",\"at\":5}]",
      "\"cuts\":[],\"marks\":[{\"id\":\"m\x01\",\"kind\":\"retake\",\"at\":5}]",
      R"("cuts":[],"marks":[{"id":"m1","kind":"retake","at":5,"at":6,"id":"m2"}])",
      R"("cuts":[],"marks":[{"id":"m1","kind":"retake","at":true}])",
      R"("cuts":[],"marks":[{"id":"m1","kind":"retake","at":5},{"id":"m2","kind":"retake","at":5})",
  };
  expectStreamedAsValue(lists, {"cuts", "marks"});
  // Nesting is limited inside the lists too.
  std::string deep = R"({"format":10,"cuts":[)" + std::string(300, '[') + std::string(300, ']') + "]}";
  // The brackets are balanced and the format is present, so the depth alone makes this no episode.
  EXPECT_EQ(readStreamed(deep), "not an episode");
}

TEST(EpisodeDocument, StreamedSourcesAndTakesReadAsTheWholeValueDoes) {
// VOICE and ONE leave their closing brace off so that a row can append members before closing
// them, while BED and TWO are complete. VOICE followed by ,"frames":-5} thus holds frames twice,
// and the later -5 counts. The compiler joins the neighbouring literals into one string.
#define VOICE R"({"id":"s_voice","kind":"recording","file":"takes/s_voice.caf","channels":1,"frames":480000,"name":"Ann")"
#define BED R"({"id":"s_music","kind":"imported","file":"media/bed.wav","channels":2,"frames":96000,"name":"Bed"})"
#define ONE R"({"id":"k_one","source":"s_voice","track":"t_voice","start":0,"from":0,"to":240000)"
#define TWO R"({"id":"k_two","source":"s_voice","track":"t_voice","start":0,"from":240000,"to":480000})"
  // In valid-10.json the rest still has a clip made from s_music and anchored to k_one. A row that
  // leaves out that source or take therefore also compares how both routes treat a reference to
  // something that isn't there. The channel count 3000000000 is past the signed 32-bit range while
  // still a valid 64-bit integer.
  const char* lists[] = {
      R"("sources":[)" VOICE "}," BED R"(],"takes":[)" ONE "}," TWO "]",
      R"("sources":[)" VOICE R"(,"video":{"file":"media/v.mov","pace":1000000000}},)" BED R"(],"takes":[)" ONE "}]",
      R"("sources":[)" VOICE R"(,"video":{"file":3}},)" BED R"(],"takes":[)" ONE "}]",
      R"("sources":[)" VOICE "}," BED R"(],"takes":[)" ONE R"(,"part":"p_open"},)" TWO "]",
      R"("sources":[)" VOICE "}," BED R"(],"takes":[)" ONE R"(,"part":null},)" TWO "]",
      R"("sources":[)" VOICE "}," BED R"(],"takes":[)" ONE R"(,"part":5},)" TWO "]",
      R"("sources":[)" VOICE R"(,"kind":"nope"},)" BED R"(],"takes":[])",
      R"("sources":[)" VOICE R"(,"channels":3000000000},)" BED R"(],"takes":[])",
      R"("sources":[)" VOICE R"(,"channels":"1"},)" BED R"(],"takes":[])",
      R"("sources":[)" VOICE R"(,"frames":-5},)" BED R"(],"takes":[])",
      R"("sources":[)" VOICE R"(,"frames":1234567890123456789},)" BED R"(],"takes":[])",
      R"("sources":[)" VOICE R"(,"x":[1,{"y":2}],"name":"Bo"},)" BED R"(],"takes":[)" ONE "}]",
      R"("sources":[)" VOICE R"(,"name":"A","name":"Bo"},)" BED R"(],"takes":[)" ONE "}]",
      R"("sources":[)" VOICE R"(,"name":"Anné"},)" BED R"(],"takes":[)" ONE "}]",
      "\"sources\":[" VOICE ",\"name\":\"Ann\xc3\xa9\"}," BED "],\"takes\":[" ONE "}]",
      R"("sources":[{"id":"s_voice","kind":"recording","file":"takes/s_voice.caf","channels":1,"frames":480000}],"takes":[])",
      R"("sources":[{"id":1},{"kind":"x"}],"takes":[])",
      R"("sources":[)" VOICE "},3," BED R"(],"takes":[])",
      R"("sources":[)" VOICE "},[1]," BED R"(],"takes":[])",
      R"("sources":[)" VOICE "}," BED R"(],"takes":[null])",
      R"("sources":[)" VOICE "}," BED R"(],"takes":[)" ONE R"(,"from":-1},)" TWO "]",
      R"("sources":[)" VOICE "}," BED R"(],"takes":[)" ONE R"(,"to":1.5},)" TWO "]",
      R"("sources":[)" VOICE "}," BED R"(],"takes":[{"id":"k_one","source":"s_voice","start":0,"from":0,"to":1}])",
      R"("sources":null,"takes":[])",
      R"("sources":{"id":"s"},"takes":"x")",
      R"("sources":[3],"sources":[)" VOICE "}," BED R"(],"takes":[)" ONE "}]",
      R"("sources":[)" VOICE "}," BED R"(],"sources":null,"takes":[])",
      R"("sources":[)" VOICE "}," BED R"(],"takes":[)" ONE "}," TWO "}]",
      R"("sources":[)" VOICE R"(,"kind":"recording"],"takes":[])",
  };
#undef VOICE
#undef BED
#undef ONE
#undef TWO
  expectStreamedAsValue(lists, {"sources", "takes"});
  // The deep value sits under a key that sources don't know, so the limit has to hold for values
  // that are passed over as well as for those that are read.
  std::string deep = R"({"format":10,"sources":[{"x":)" + std::string(300, '[') + std::string(300, ']') + "}]}";
  EXPECT_EQ(readStreamed(deep), "not an episode");
}

TEST(EpisodeDocument, DamagedDocumentsReadAsTheWholeValueDoes) {
  const std::string golden = slurp("fixtures/documents/golden.json");
  // Members written in ways a writer of ours never uses, some of them ones the scanner leaves to nlohmann.
  struct Row {
    const char* from;
    const char* to;
  };
  // Each "from" must stand in the golden document exactly as written, spaces around the colon
  // included. The titles try a lone half of a surrogate pair, once as an escape and once as raw
  // bytes, beside valid forms. 1e400 is too large for a double and 1e-400 too small, while 85E-2
  // is 0.85 written otherwise. The last two rows put a whole and a cut-off byte order mark before
  // the document.
  const Row rows[] = {
      {R"("title" : "Fixture")", R"("title" : "Fi\u00e9\ud83d\ude00\t\"\/\u0000x")"},
      {R"("title" : "Fixture")", R"("title" : "Fi\ud83d")"},
      {R"("title" : "Fixture")", "\"title\" : \"Fi\xed\xa0\x80\""},
      {R"("title" : "Fixture")", "\"title\" : \"Fi\xc3\xa9\xf0\x9f\x98\x80\""},
      {R"("captionScale" : 0.85)", R"("captionScale" : 1e-400)"},
      {R"("captionScale" : 0.85)", R"("captionScale" : 1e400)"},
      {R"("captionScale" : 0.85)", R"("captionScale" : 85E-2)"},
      {R"("captionScale" : 0.85)", R"("captionScale" : 1)"},
      {R"("created" : 1700000000)", R"("created" : 1.7e9)"},
      {R"("created" : 1700000000)", R"("created" : -0)"},
      {R"("created" : 1700000000)", R"("created" : 18446744073709551616)"},
      {R"("created" : 1700000000)", R"("created" : 01)"},
      {R"("language" : "en")", R"("language" : "en", "language" : "de")"},
      {R"("format" : 10)", R"("format" : 10.0)"},
      {"{\n  \"clips\"", "\xef\xbb\xbf{\n  \"clips\""},
      {"{\n  \"clips\"", "\xef\xbb{\n  \"clips\""},
  };
  for (const auto& row : rows) {
    std::string bytes = golden;
    const auto at = bytes.find(row.from);
    // Must stop the test here: replace would throw for a position of npos.
    ASSERT_NE(at, std::string::npos) << row.from;
    bytes.replace(at, std::strlen(row.from), row.to);
    EXPECT_EQ(readStreamed(bytes), readFromValue(bytes)) << row.to;
  }
  // Cut short, a byte gone or a byte replaced, at every thirteenth place (a step prime to the indentation's).
  for (std::size_t at = 0; at < golden.size(); at += 13) {
    // At place 0 these are an empty document and one without its opening brace.
    std::vector<std::string> damaged = {golden.substr(0, at), golden.substr(0, at) + golden.substr(at + 1)};
    // A brace can close an object early, a digit can lengthen or create a number, and \xff is
    // invalid in UTF-8. Where the byte already was the one put in, the document is simply intact,
    // and both routes must read it as such.
    for (char c : {'}', '9', '\xff'}) {
      damaged.push_back(golden);
      damaged.back()[at] = c;
    }
    for (const auto& bytes : damaged) EXPECT_EQ(readStreamed(bytes), readFromValue(bytes)) << at;
  }
}

TEST(EpisodeDocument, DamagedRunsOfCutsAndMarksReadAsTheWholeValueDoes) {
  // Runs of several elements laid out as the writer lays them out, damaged at every byte of the
  // two lists: a later element laid out otherwise, or no JSON, reads as the whole value reads it.
  Episode episode = EpisodeCoding::decode(slurp("fixtures/documents/golden.json")).value();
  episode.cuts = {Cut{470000, 470100}, Cut{480000, 480250}, Cut{490000, 490300}};
  episode.marks = {Mark{EntityID{"m_one"}, Mark::Kind::marker, 1000}, Mark{EntityID{"m_two"}, Mark::Kind::retake, 2000},
                   Mark{EntityID{"m_three"}, Mark::Kind::marker, 3000}};
  const std::string written = EpisodeCoding::encode(episode).value();
  // The undamaged text has to read back as itself first. If the new cuts or marks broke a rule,
  // the comparisons below could agree on that one error throughout and show nothing about the
  // damage.
  ASSERT_EQ(readStreamed(written), written);
  for (const char* key : {"\"cuts\" : [", "\"marks\" : ["}) {
    const std::size_t from = written.find(key);
    // The closing bracket of a top-level list stands on its own line, indented by two spaces. If
    // the key wasn't found, this search starts at npos and finds nothing either, so the one check
    // below covers both.
    const std::size_t to = written.find("\n  ]", from);
    ASSERT_NE(to, std::string::npos);
    for (std::size_t at = from; at < to; ++at) {
      std::vector<std::string> damaged = {written.substr(0, at) + written.substr(at + 1)};
      // Structure, digits, a sign, a space, an exponent, an escape and an invalid byte. A '0' over
      // the first digit of 470000, for instance, gives 070000, which is no JSON number, whereas
      // '9' gives the valid 970000.
      for (char c : {'}', '9', '0', '-', ' ', '"', ',', 'e', '\\', '\xff'}) {
        damaged.push_back(written);
        damaged.back()[at] = c;
      }
      for (const auto& bytes : damaged) EXPECT_EQ(readStreamed(bytes), readFromValue(bytes)) << at;
    }
  }
}

TEST(EpisodeDocument, IntegersOfEveryLengthReadAsTheWholeValueDoes) {
  // Integers of 1 to 20 digits, with a zero, a point or an exponent in each place, in a run of
  // cuts and marks laid out as the writer lays them out and in members laid out otherwise.
  Episode episode = EpisodeCoding::decode(slurp("fixtures/documents/golden.json")).value();
  // Three equal digits make each number easy to find in the text.
  episode.cuts = {Cut{111, 222}, Cut{333, 444}};
  episode.marks = {Mark{EntityID{"m_one"}, Mark::Kind::marker, 555}, Mark{EntityID{"m_two"}, Mark::Kind::retake, 666}};
  const std::string written = EpisodeCoding::encode(episode).value();
  // One number from each of the two cuts and the two marks. They are found by their digits alone,
  // so the golden document must not contain these digits anywhere before the lists' own.
  for (const char* placed : {"222", "333", "555", "666"}) {
    const std::size_t at = written.find(placed);
    ASSERT_NE(at, std::string::npos);
    // Twenty digits pass the signed 64-bit range: the number made here is 12345678912345678912,
    // which fits an unsigned integer but not a signed one. With 19 digits, 1234567891234567891
    // still fits both.
    for (std::size_t digits = 1; digits <= 20; ++digits) {
      std::string number;
      for (std::size_t i = 0; i < digits; ++i) number += static_cast<char>('1' + i % 9);
      std::vector<std::string> numbers = {number, "0" + number};
      // Starts at the second digit, so the first stays a digit. From 123 come, among others, 103,
      // 1e3, which is a valid number but no integer literal, and "12.", which is no JSON.
      for (std::size_t i = 1; i < digits; ++i) {
        for (char c : {'0', '.', 'e', 'x'}) {
          numbers.push_back(number);
          numbers.back()[i] = c;
        }
      }
      for (const auto& n : numbers) {
        // Skips the three digits of the placeholder, however long the number put in their place
        // is.
        const std::string bytes = written.substr(0, at) + n + written.substr(at + 3);
        EXPECT_EQ(readStreamed(bytes), readFromValue(bytes)) << placed << " as " << n;
        // Without exceptions, text that is no JSON parses to a discarded value, which dumps as
        // "<discarded>" and is left out below. The rest is read again without spaces, a layout
        // that differs from the writer's. A number may change its form on the way: 1e3 is dumped
        // as 1000.0.
        const std::string compact = nlohmann::json::parse(bytes, nullptr, false).dump();
        if (!compact.empty() && compact != "<discarded>") {
          EXPECT_EQ(readStreamed(compact), readFromValue(compact)) << placed << " as " << n;
        }
      }
    }
  }
}

}  // namespace episode_document_tests
