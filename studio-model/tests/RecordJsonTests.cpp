/*
 * Feeds JSON text to the record types' fromJson and toJson and compares what comes back, either
 * compact JSON or an error message, with literal text. The type-specific work sits in one function
 * template. Table rows store its instantiations, so a single loop can drive unrelated record
 * types. Further tests look at what the text comparison cannot show: the value held by an optional
 * time, and the order and names of enumeration cases. The table is constant and the tests share no
 * other state, so they can run in any order.
 */
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/base/JsonReader.hpp"
#include "VezuveVor/base/JsonWriter.hpp"

namespace record_json_tests {

using namespace VezuveVor;

namespace {

// Reads a record from JSON text and writes it back compactly; the error text when reading fails.
template <class T>
std::string reread(const std::string& text) {
  // The "parse: " prefix keeps broken JSON syntax apart from a record that was refused. Rows that
  // expect a failure expect "error: ...", so a typing slip in a row's input cannot pass as the
  // refusal it wants to see.
  auto json = JsonReader::parse(text);
  if (!json) return "parse: " + json.error();
  // The parser accepts any well-formed JSON, so checks on shape and range happen here. The input
  // [1] parses, for instance, and is then refused with "expected an object".
  auto record = T::fromJson(*json);
  // The record's own message carries the path to the bad value. A clip whose second point has only
  // an offset gives "error: points[1].level: missing", with the index counted from 0.
  if (!record) return "error: " + record.error();
  // Writing what was read, then reading that again, must give the same value.
  auto again = T::fromJson(record->toJson());
  // The test for a failed second read must come first, because the comparison dereferences both
  // results. Comparing values catches a field that the writer drops although it matters. A fade
  // read with "before":0 is written without that key, and this passes only because reading the
  // shorter text gives an equal fade again.
  if (!again || !(*again == *record)) return "round trip changed the value";
  // The compact text has no spaces between tokens and its keys are in alphabetical order, whatever
  // order the input used. That is why the two texts of a row often differ in key order, such as
  // "start" before "end" going in and after it coming out for a cut.
  return JsonWriter::write(record->toJson(), JsonWriter::Layout::compact).value();
}

// One row of the table. The rows are filled by position, and the input and the expected text are
// both strings, so swapping them still compiles and shows up only as a failing test. A new field
// belongs at the end, or each row must change with it.
struct RecordCase {
  // Printed when the row fails. The rows share one test, so this is what tells them apart in the
  // output and it should stay distinct.
  const char* name;
  // Holds reread for one record type. The type must be spelled out in each row, since the function
  // takes only a string and nothing would let the compiler deduce it. Wrapping it in std::function
  // hides the type, which lets a Source row and a Release row share one vector.
  std::function<std::string(const std::string&)> read;
  // Keys may come in any order, and a key the record does not know is ignored, like "colour" in a
  // source. For an anchor, "kind" decides which other keys count: a raw anchor given a "take"
  // reads its frame and offset and drops the take when written.
  std::string input;
  // Compared byte for byte, so key order, omitted keys and the form of numbers all matter. A
  // caption scale read from 1 must come back as 1 and not as 1.0, while 0.85 must keep its digits.
  std::string expected;  // the compact bytes written back, or "error: ..." text
};

// An optional key that is absent or null reads as unset and is left out when written. Required
// keys must be present even when their value is empty: sound settings without "voices" fail, but
// with "voices":[] they pass. Integers are strict in form and in range. 48000.0 and 45.5 are
// refused because they are written as doubles, 9223372036854775808 is one more than a signed
// 64-bit integer can hold, and 4294967296 is 2 to the power 32, too large for a 32-bit field. Case
// names must match exactly, including capitals.
const std::vector<RecordCase> recordCases =
    {
        // Element records.
        {"source with video", reread<Source>,
         R"({"id":"s_1","kind":"recording","file":"takes/a.caf","channels":1,"frames":48000,"name":"Ann","video":{"file":"media/a.mov","pace":1000000000}})",
         R"({"channels":1,"file":"takes/a.caf","frames":48000,"id":"s_1","kind":"recording","name":"Ann","video":{"file":"media/a.mov","pace":1000000000}})"},
        {"source without video, unknown key ignored", reread<Source>,
         R"({"id":"s_1","kind":"library","file":"media/b.wav","channels":2,"frames":0,"name":"","colour":"red","video":null})",
         R"({"channels":2,"file":"media/b.wav","frames":0,"id":"s_1","kind":"library","name":""})"},
        {"source kind that is no case", reread<Source>,
         R"({"id":"s_1","kind":"Recording","file":"","channels":1,"frames":0,"name":""})",
         "error: kind: unknown case \"Recording\""},
        {"frames beyond 64 bits", reread<Source>,
         R"({"id":"s_1","kind":"imported","file":"","channels":1,"frames":9223372036854775808,"name":""})",
         "error: frames: integer out of range"},
        {"channels beyond 32 bits", reread<Source>,
         R"({"id":"s_1","kind":"imported","file":"","channels":4294967296,"frames":0,"name":""})",
         "error: channels: integer out of range"},
        {"frames as a double", reread<Source>,
         R"({"id":"s_1","kind":"imported","file":"","channels":1,"frames":48000.0,"name":""})",
         "error: frames: expected an integer"},
        {"take with part", reread<Take>,
         R"({"id":"k_1","source":"s_1","track":"t_1","start":-5,"from":0,"to":10,"part":"p_1"})",
         R"({"from":0,"id":"k_1","part":"p_1","source":"s_1","start":-5,"to":10,"track":"t_1"})"},
        {"take without part", reread<Take>, R"({"id":"k_1","source":"s_1","track":"t_1","start":0,"from":0,"to":10})",
         R"({"from":0,"id":"k_1","source":"s_1","start":0,"to":10,"track":"t_1"})"},
        {"track", reread<Track>,
         R"({"id":"t_1","kind":"music","name":"Bed","color":4,"level":-600,"muted":false,"solo":true})",
         R"({"color":4,"id":"t_1","kind":"music","level":-600,"muted":false,"name":"Bed","solo":true})"},
        {"track missing solo", reread<Track>,
         R"({"id":"t_1","kind":"music","name":"","color":4,"level":0,"muted":false})", "error: solo: missing"},
        {"cut", reread<Cut>, R"({"start":10,"end":20})", R"({"end":20,"start":10})"},
        {"fade with only length and curve", reread<Fade>, R"({"length":4800,"curve":"equalPower"})",
         R"({"curve":"equalPower","length":4800})"},
        {"fade with zero before is written without it", reread<Fade>,
         R"({"length":0,"curve":"linear","before":0,"after":7})", R"({"after":7,"curve":"linear","length":0})"},
        {"start anchor", reread<Anchor>, R"({"kind":"start","offset":0})", R"({"kind":"start","offset":0})"},
        {"voice anchor without word", reread<Anchor>, R"({"kind":"voice","take":"k_1","frame":100,"offset":-3})",
         R"({"frame":100,"kind":"voice","offset":-3,"take":"k_1"})"},
        {"voice anchor with word", reread<Anchor>,
         R"({"kind":"voice","take":"k_1","frame":100,"word":"so","offset":0})",
         R"({"frame":100,"kind":"voice","offset":0,"take":"k_1","word":"so"})"},
        {"raw anchor ignores take", reread<Anchor>, R"({"kind":"raw","frame":5,"offset":1,"take":"k_1"})",
         R"({"frame":5,"kind":"raw","offset":1})"},
        {"anchor of unknown kind", reread<Anchor>, R"({"kind":"middle","offset":0})", "error: unknown anchor middle"},
        {"anchor without offset", reread<Anchor>, R"({"kind":"end"})", "error: offset: missing"},
        {"looping clip with every optional", reread<Clip>,
         R"({"id":"c_1","source":"s_2","track":"t_2","sourceStart":0,"sourceLength":96000,"anchor":{"kind":"start","offset":0},"end":{"kind":"end","offset":0},"loop":true,"length":5,"phase":4,"level":0,"points":[{"offset":0,"level":-600}],"fadeIn":{"length":0,"curve":"linear"},"fadeOut":{"length":9600,"curve":"equalPower","before":1},"duck":-1200})",
         R"({"anchor":{"kind":"start","offset":0},"duck":-1200,"end":{"kind":"end","offset":0},"fadeIn":{"curve":"linear","length":0},"fadeOut":{"before":1,"curve":"equalPower","length":9600},"id":"c_1","length":5,"level":0,"loop":true,"phase":4,"points":[{"level":-600,"offset":0}],"source":"s_2","sourceLength":96000,"sourceStart":0,"track":"t_2"})"},
        {"clip whose anchor fails names the key", reread<Clip>,
         R"({"id":"c_1","source":"s_2","track":"t_2","sourceStart":0,"sourceLength":1,"anchor":{"kind":"x","offset":0},"loop":false,"level":0,"points":[],"fadeIn":{"length":0,"curve":"linear"},"fadeOut":{"length":0,"curve":"linear"},"duck":0})",
         "error: anchor: unknown anchor x"},
        {"clip whose point fails names the index", reread<Clip>,
         R"({"id":"c_1","source":"s_2","track":"t_2","sourceStart":0,"sourceLength":1,"anchor":{"kind":"start","offset":0},"loop":false,"level":0,"points":[{"offset":0,"level":0},{"offset":1}],"fadeIn":{"length":0,"curve":"linear"},"fadeOut":{"length":0,"curve":"linear"},"duck":0})",
         "error: points[1].level: missing"},
        // Content records.
        {"rundown", reread<Rundown>,
         R"({"parts":[{"id":"p_1","title":"Open","note":"n","points":[{"id":"o_1","text":"t","detail":"[2]","said":true}],"script":"Hi."}]})",
         R"({"parts":[{"id":"p_1","note":"n","points":[{"detail":"[2]","id":"o_1","said":true,"text":"t"}],"script":"Hi.","title":"Open"}]})"},
        {"part without script", reread<Rundown>, R"({"parts":[{"id":"p_1","title":"","note":"","points":[]}]})",
         "error: parts[0].script: missing"},
        {"mark", reread<Mark>, R"({"id":"m_1","kind":"retake","at":480})", R"({"at":480,"id":"m_1","kind":"retake"})"},
        {"mark of unknown kind", reread<Mark>, R"({"id":"m_1","kind":"cough","at":480})",
         "error: kind: unknown case \"cough\""},
        {"studio sound without rebuild", reread<StudioSound>,
         R"({"on":true,"strength":70,"clean":{"on":true,"amount":550},"room":{"on":false,"amount":300},"breaths":{"on":true,"amount":400},"tone":{"on":true,"amount":500},"deess":{"on":true,"amount":350},"level":{"on":true,"amount":700},"compress":{"on":false,"amount":250},"loudness":true,"target":-1600,"voices":[{"track":"t_1","strength":40}]})",
         R"({"breaths":{"amount":400,"on":true},"clean":{"amount":550,"on":true},"compress":{"amount":250,"on":false},"deess":{"amount":350,"on":true},"level":{"amount":700,"on":true},"loudness":true,"on":true,"room":{"amount":300,"on":false},"strength":70,"target":-1600,"tone":{"amount":500,"on":true},"voices":[{"strength":40,"track":"t_1"}]})"},
        {"studio sound with rebuild", reread<StudioSound>,
         R"({"on":false,"strength":0,"clean":{"on":true,"amount":0},"room":{"on":true,"amount":0},"breaths":{"on":true,"amount":0},"tone":{"on":true,"amount":0},"deess":{"on":true,"amount":0},"level":{"on":true,"amount":0},"compress":{"on":true,"amount":0},"loudness":false,"target":-3000,"voices":[],"rebuild":{"files":{"s_1":"sound/s_1-rebuilt.wav"},"guarded":[{"source":"s_1","start":1,"end":2,"original":"a","rebuilt":"b"}]}})", R"({"breaths":{"amount":0,"on":true},"clean":{"amount":0,"on":true},"compress":{"amount":0,"on":true},"deess":{"amount":0,"on":true},"level":{"amount":0,"on":true},"loudness":false,"on":false,"rebuild":{"files":{"s_1":"sound/s_1-rebuilt.wav"},"guarded":[{"end":2,"original":"a","rebuilt":"b","source":"s_1","start":1}]},"room":{"amount":0,"on":true},"strength":0,"target":-3000,"tone":{"amount":0,"on":true},"voices":[]})"},
        {"studio sound without voices", reread<StudioSound>,
         R"({"on":true,"strength":70,"clean":{"on":true,"amount":550},"room":{"on":false,"amount":300},"breaths":{"on":true,"amount":400},"tone":{"on":true,"amount":500},"deess":{"on":true,"amount":350},"level":{"on":true,"amount":700},"compress":{"on":false,"amount":250},"loudness":true,"target":-1600})",
         "error: voices: missing"},
        {"research with a finding without year", reread<Research>, R"({"topic":"bees","brief":{"format":"interview","minutes":45,"deep":false,"places":["web","notes"],"guest":"Ann","notes":[{"file":"notes/a.pdf","name":"a.pdf"}]},"angle":"a","why":"w","read":3,"sources":[{"number":1,"title":"T","outlet":"O","quote":"q","kind":"data","url":"https://x.org/a","note":""}],"conflicts":[{"title":"c","detail":"d"}],"questions":[{"title":"q","detail":"","answered":false}]})", R"({"angle":"a","brief":{"deep":false,"format":"interview","guest":"Ann","minutes":45,"notes":[{"file":"notes/a.pdf","name":"a.pdf"}],"places":["web","notes"]},"conflicts":[{"detail":"d","title":"c"}],"questions":[{"answered":false,"detail":"","title":"q"}],"read":3,"sources":[{"kind":"data","note":"","number":1,"outlet":"O","quote":"q","title":"T","url":"https://x.org/a"}],"topic":"bees","why":"w"})"},
        {"finding with year", reread<Finding>,
         R"({"number":2,"title":"","outlet":"","year":1999,"quote":"","kind":"note","url":"","note":"notes/x.txt"})",
         R"({"kind":"note","note":"notes/x.txt","number":2,"outlet":"","quote":"","title":"","url":"","year":1999})"},
        {"brief with an unknown place", reread<Brief>,
         R"({"format":"solo","minutes":30,"deep":true,"places":["web","radio"],"guest":"","notes":[]})",
         "error: places[1]: unknown case \"radio\""},
        {"brief with minutes 45.5", reread<Brief>,
         R"({"format":"solo","minutes":45.5,"deep":true,"places":[],"guest":"","notes":[]})",
         "error: minutes: expected an integer"},
        {"packaging without cover and photo", reread<Packaging>,
         R"({"titles":["A","B"],"notes":"n","chapters":[{"at":0,"title":"Hi"}],"covers":[]})",
         R"({"chapters":[{"at":0,"title":"Hi"}],"covers":[],"notes":"n","titles":["A","B"]})"},
        {"packaging with cover, photo and null artwork", reread<Packaging>,
         R"({"titles":[],"notes":"","chapters":[],"cover":{"palette":"forest","font":"Instrument Serif","artwork":null},"covers":[{"palette":"paper","font":"F","artwork":"covers/a.png"}],"photo":"photo.png"})",
         R"({"chapters":[],"cover":{"font":"Instrument Serif","palette":"forest"},"covers":[{"artwork":"covers/a.png","font":"F","palette":"paper"}],"notes":"","photo":"photo.png","titles":[]})"},
        {"packaging without covers", reread<Packaging>, R"({"titles":[],"notes":"","chapters":[]})",
         "error: covers: missing"},
        {"moment without score", reread<Moment>,
         R"({"id":"v_1","start":0,"end":48000,"title":"t","picked":true,"behind":"scenes","captions":"line","sizes":["vertical","wide"]})",
         R"({"behind":"scenes","captions":"line","end":48000,"id":"v_1","picked":true,"sizes":["vertical","wide"],"start":0,"title":"t"})"},
        {"moment with score", reread<Moment>,
         R"({"id":"v_1","start":0,"end":1,"title":"","score":88,"picked":false,"behind":"cover","captions":"none","sizes":[]})",
         R"({"behind":"cover","captions":"none","end":1,"id":"v_1","picked":false,"score":88,"sizes":[],"start":0,"title":""})"},
        {"moment with an unknown size", reread<Moment>,
         R"({"id":"v_1","start":0,"end":1,"title":"","picked":false,"behind":"cover","captions":"none","sizes":["tall"]})",
         "error: sizes[0]: unknown case \"tall\""},
        {"scene with only the required keys", reread<SceneVideo>,
         R"({"lines":[],"behind":"waveform","captions":"word"})",
         R"({"behind":"waveform","captions":"word","lines":[]})"},
        {"scene with every key", reread<SceneVideo>,
         R"({"lines":[{"id":"l_1","beat":"Hook","text":"Hi"}],"voice":{"source":{"id":"s_9","kind":"recording","file":"takes/s_9.caf","channels":1,"frames":9,"name":""},"words":[{"text":"Hi.","start":0,"end":4}]},"behind":"photo","captions":"line","captionScale":0.85,"sceneArt":["scenes/1.png"],"sceneMotion":false})",
         R"({"behind":"photo","captionScale":0.85,"captions":"line","lines":[{"beat":"Hook","id":"l_1","text":"Hi"}],"sceneArt":["scenes/1.png"],"sceneMotion":false,"voice":{"source":{"channels":1,"file":"takes/s_9.caf","frames":9,"id":"s_9","kind":"recording","name":""},"words":[{"end":4,"start":0,"text":"Hi."}]}})"},
        {"scene caption scale written as an integer", reread<SceneVideo>,
         R"({"lines":[],"behind":"cover","captions":"word","captionScale":1})",
         R"({"behind":"cover","captionScale":1,"captions":"word","lines":[]})"},
        // Release settings.
        {"release without time", reread<Release>, R"({"explicit":false,"look":"captions"})",
         R"({"explicit":false,"look":"captions"})"},
        {"release at the epoch", reread<Release>, R"({"at":0,"explicit":true,"look":"chapters"})",
         R"({"at":0,"explicit":true,"look":"chapters"})"},
        {"release before the epoch", reread<Release>, R"({"at":-86400,"explicit":false,"look":"waveform"})",
         R"({"at":-86400,"explicit":false,"look":"waveform"})"},
        {"release with an unknown look", reread<Release>, R"({"explicit":false,"look":"bars"})",
         "error: look: unknown case \"bars\""},
        {"release without explicit", reread<Release>, R"({"look":"waveform"})", "error: explicit: missing"},
        {"record that is not an object", reread<Release>, R"([1])", "error: expected an object"},
};

}  // namespace

// Runs the whole table in a single test. To cover a new record type, it is enough to add rows with
// its reread instantiation, provided the type has fromJson, toJson and an equality operator.
TEST(RecordJson, ReadsAndWritesEachRecordAsDescribed) {
  // Taken by reference, since a copy of each row would duplicate two strings and a std::function
  // for nothing.
  for (const auto& c : recordCases) {
    // EXPECT and not ASSERT, so a failing row is reported and the rows after it still run. Success
    // and failure rows need no separate branches, because reread turns both outcomes into a
    // string.
    EXPECT_EQ(c.read(c.input), c.expected) << c.name;
  }
}

// Zero seconds is a real release time, so it cannot double as the mark for "no time set". The
// table shows that the two cases are written differently; here the field itself is inspected.
TEST(RecordJson, AbsentTimeDiffersFromEpoch) {
  // The text goes straight to the JSON library, without JsonReader, because only the record's
  // reading is of interest. The library throws on malformed text, which would fail the test at
  // this point.
  auto epoch = Release::fromJson(nlohmann::json::parse(R"({"at":0,"explicit":false,"look":"waveform"})"));
  // Differs from the text above only in the missing "at". The other keys have to stay the same, or
  // the inequality at the end would hold for another reason.
  auto none = Release::fromJson(nlohmann::json::parse(R"({"explicit":false,"look":"waveform"})"));
  // ASSERT is needed here: the lines below dereference both results, and that must not happen when
  // a read has failed.
  ASSERT_TRUE(epoch && none);
  // Comparing with an optional that holds 0 checks two things at once, since an empty optional is
  // not equal to it. Comparing only the number inside would need a separate check that there is
  // one.
  EXPECT_EQ(epoch->at, std::optional<std::int64_t>{0});
  // Asks whether a value is present instead of comparing with 0, because a reader that filled in a
  // default of 0 is the very mistake this should catch.
  EXPECT_FALSE(none->at.has_value());
  // Equality of the whole record must take the time into account. The round trip check in reread
  // rests on this operator, and if it ignored "at", a time lost in writing would go unnoticed
  // there.
  EXPECT_NE(*epoch, *none);
}

// Pins the contents and the order of the case lists as well as the text of each case. The same
// text is what the JSON holds, so renaming a case would make documents that use the old name
// unreadable, and this test fails first.
TEST(RecordJson, EnumerationsListTheirCasesInDeclarationOrder) {
  std::vector<std::string> looks, behinds, kinds;
  // emplace_back builds a std::string in place from what toString returns, so the lists can be
  // compared with plain string vectors.
  for (auto look : Release::allLooks) looks.emplace_back(toString(look));
  for (auto behind : Moment::allBehinds) behinds.emplace_back(toString(behind));
  for (auto kind : Finding::allKinds) kinds.emplace_back(toString(kind));
  // The extra parentheses around the vector are required. Without them the preprocessor would
  // split the macro's arguments at the commas inside the braces.
  EXPECT_EQ(looks, (std::vector<std::string>{"waveform", "captions", "chapters"}));
  EXPECT_EQ(behinds, (std::vector<std::string>{"cover", "photo", "video", "waveform", "scenes"}));
  // A case added to the enumeration and to its list makes this comparison fail until its name is
  // entered here at the matching position.
  EXPECT_EQ(kinds, (std::vector<std::string>{"report", "paper", "news", "article", "analysis", "book", "data",
                                             "interview", "note"}));
  // Places are compared by their order, not by name: "notes" sorts before "web" as text, yet web
  // is the smaller value. Research::problems reports a brief whose places are not in ascending
  // order, so reordering the cases would change which briefs it accepts.
  EXPECT_LT(Brief::Place::web, Brief::Place::notes);
  EXPECT_LT(Moment::Size::vertical, Moment::Size::wide);
  // Looking up a place by name is case-sensitive and gives an empty optional for an unknown name,
  // not some default place.
  EXPECT_EQ(briefPlace("Web"), std::nullopt);
}

}  // namespace record_json_tests
