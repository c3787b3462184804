/*
 * Checks the research record's own rules: when it counts as blank, how findings are numbered and
 * looked up, which addresses are web addresses, and which messages problems() returns. Most tests
 * start from an empty research with the standard brief and change only what the case is about, so
 * a message can be traced to that change.
 */
#include "VezuveVor/document/Research.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace research_tests {

using namespace VezuveVor;

namespace {

Research research() { return Research{"topic", Brief::standard(), "", "", 0, {}, {}, {}}; }

// A finding that gives no cause for complaint when its number is at least 1 and not yet used. The
// year is unset and the address and note are empty, and none of these is reported as a problem.
Finding finding(std::int64_t number) {
  return Finding{number, "Title", "Outlet", std::nullopt, "quote", Finding::Kind::report, "", ""};
}

}  // namespace

TEST(Research, BlankAndNumbers) {
  Research r = research();
  r.topic = "Anything";
  r.brief.guest = "Someone";
  // Spaces alone still count as blank, and so do a topic, a guest and a read count. An angle with
  // text, a question or a finding ends the blank state.
  r.angle = "   ";
  r.read = 12;
  EXPECT_TRUE(r.isBlank());
  EXPECT_EQ(r.nextNumber(), 1);
  EXPECT_EQ(r.finding(1), nullptr);

  // The next number is the highest plus one, here 7 + 1 = 8. Neither the count of findings nor the
  // last one, 3, decides it.
  r.sources = {finding(2), finding(7), finding(3)};
  EXPECT_FALSE(r.isBlank());
  EXPECT_EQ(r.nextNumber(), 8);
  ASSERT_NE(r.finding(7), nullptr);
  // The pointer leads into the sources vector and not to a copy, so it must not be used after the
  // vector has been replaced, as happens next.
  EXPECT_EQ(r.finding(7), &r.sources[1]);

  r.sources = {finding(-4), finding(0)};
  EXPECT_EQ(r.nextNumber(), 1);
  // One more than the largest 64-bit integer would overflow, so the number stays at the maximum.
  // It is then no longer a new one.
  r.sources = {finding(std::numeric_limits<std::int64_t>::max())};
  EXPECT_EQ(r.nextNumber(), std::numeric_limits<std::int64_t>::max());

  Research withQuestion = research();
  withQuestion.questions = {Question{"Why?", "", false}};
  EXPECT_FALSE(withQuestion.isBlank());
  Research withAngle = research();
  withAngle.angle = "An angle";
  EXPECT_FALSE(withAngle.isBlank());
  EXPECT_EQ(Brief::lengths, (std::array<std::int64_t, 4>{15, 30, 45, 60}));
}

// The scheme must be http or https in any case, followed by "//" and a host. A leading space is
// enough to be refused, so callers need to trim first.
TEST(Research, WebAddresses) {
  struct Case {
    const char* text;
    bool address;
  };
  for (auto [text, address] : std::vector<Case>{{"https://example.com/a?b=c#d", true},
                                                {"http://example.com", true},
                                                {"HTTPS://EXAMPLE.COM", true},
                                                {"https://user@example.com:8080/path", true},
                                                {"http://[::1]/", true},
                                                {"ftp://example.com", false},
                                                {"example.com", false},
                                                {"https://", false},
                                                {"https:example.com", false},
                                                {"", false},
                                                {" https://example.com", false},
                                                {"mailto:someone@example.com", false},
                                                {"file:///etc/passwd", false},
                                                {"javascript:alert(1)", false}}) {
    EXPECT_EQ(Research::isWebAddress(text), address) << text;
  }
}

// The messages are compared as a whole list, so their order and wording count as well as their
// presence.
TEST(Research, Problems) {
  using Places = std::vector<Brief::Place>;
  using P = Brief::Place;
  struct Case {
    const char* name;
    std::function<void(Research&)> change;
    std::vector<std::string> problems;
  };
  for (const auto& [name, change, problems] : std::vector<Case>{
           {"default brief, no findings", [](Research&) {}, {}},
           {"length 0", [](Research& r) { r.brief.minutes = 0; }, {"research length 0"}},
           {"length 601", [](Research& r) { r.brief.minutes = 601; }, {"research length 601"}},
           {"lengths 1 and 600 pass", [](Research& r) { r.brief.minutes = 600; }, {}},
           {"read negative", [](Research& r) { r.read = -3; }, {"research read -3"}},
           {"places web, news",
            [](Research& r) {
              r.brief.places = Places{P::web, P::news};
            },
            {}},
           {"no places", [](Research& r) { r.brief.places = {}; }, {}},
           {"places out of order",
            [](Research& r) {
              r.brief.places = Places{P::news, P::web};
            },
            {"research places [VezuveVor.Brief.Place.news, VezuveVor.Brief.Place.web]"}},
           {"place twice",
            [](Research& r) {
              r.brief.places = Places{P::web, P::web};
            },
            {"research places [VezuveVor.Brief.Place.web, VezuveVor.Brief.Place.web]"}},
           {"notes twice, then outside",
            [](Research& r) {
              // The repeated file gives one message however often it occurs, here three times.
              r.brief.notes = {Note{"notes/a.pdf", "a"}, Note{"notes/a.pdf", "a"}, Note{"a.pdf", "b"},
                               Note{"notes/a.pdf", "a"}};
            },
            {"a note added twice", "note a.pdf is outside notes/"}},
           {"notes in subfolders or empty",
            [](Research& r) {
              // A note must lie directly in notes/ under a real name. Subfolders, an empty name
              // and ".." are refused, while ".hidden" passes.
              r.brief.notes = {Note{"notes/a/b.pdf", ""}, Note{"notes/", ""}, Note{"notes/..", ""},
                               Note{"/notes/x", ""}, Note{"notes/.hidden", ""}};
            },
            {"note notes/a/b.pdf is outside notes/", "note notes/ is outside notes/", "note notes/.. is outside notes/",
             "note /notes/x is outside notes/"}},
           {"finding numbers 1, 1, 0",
            [](Research& r) {
              // The first 1 is fine. The second is reported as a duplicate and 0 as too low, both
              // with the same wording.
              r.sources = {finding(1), finding(1), finding(0)};
            },
            {"finding 1", "finding 0"}},
           {"finding years",
            [](Research& r) {
              // Years from 0 to 9999 pass, both ends included.
              r.sources = {finding(1), finding(2), finding(3), finding(4)};
              r.sources[0].year = -1;
              r.sources[1].year = 10000;
              r.sources[2].year = 0;
              r.sources[3].year = 9999;
            },
            {"finding 1 year -1", "finding 2 year 10000"}},
           {"finding addresses",
            [](Research& r) {
              r.sources = {finding(1), finding(2), finding(3)};
              r.sources[0].url = "ftp://example.com";
              r.sources[1].url = "example.com";
              r.sources[2].url = "HTTPS://example.com";
            },
            {"finding 1 address", "finding 2 address"}},
           {"finding from a removed note",
            [](Research& r) {
              // A finding's note has to name a file that the brief still lists, so removing a note
              // from the brief exposes the findings taken from it.
              r.brief.notes = {Note{"notes/kept.pdf", "kept"}};
              r.sources = {finding(1), finding(2)};
              r.sources[0].note = "notes/kept.pdf";
              r.sources[1].note = "notes/gone.pdf";
            },
            {"finding 2 note"}},
           {"one finding with all four problems, after the brief's",
            [](Research& r) {
              // Fixes the order: the brief's problems come first, then for the finding its number,
              // year, address and note. One problem does not hide the next.
              r.brief.minutes = 0;
              r.sources = {finding(-2)};
              r.sources[0].year = 12000;
              r.sources[0].url = "nowhere";
              r.sources[0].note = "notes/x";
            },
            {"research length 0", "finding -2", "finding -2 year 12000", "finding -2 address", "finding -2 note"}}}) {
    // A fresh record per case keeps one change from leaking into the next.
    Research r = research();
    change(r);
    EXPECT_EQ(r.problems(), problems) << name;
  }
  // Each length on offer must itself pass the check, so the list cannot drift out of the permitted
  // range.
  for (std::int64_t minutes : Brief::lengths) {
    Research r = research();
    r.brief.minutes = minutes;
    EXPECT_TRUE(r.problems().empty()) << minutes;
  }
}

}  // namespace research_tests
