// The page from spoken words, marks, cuts, tracks and placed labels.
#include "TranscriptPage.hpp"
#include "TranscriptTesting.hpp"

#include "VezuveVor/words/Cleanup.hpp"

#include <gtest/gtest.h>

namespace {

using namespace TranscriptTesting;
using VezuveVor::Cleanup;
using Kind = Cleanup::Kind;
using Piece = TranscriptPage::Piece;
using Type = Piece::Type;

// The words are indexes into the spoken words; pauses and markers name none and are placed by
// their times alone. Without a cut the mark is a sign that cannot remove anything.
Cleanup::Mark mark(Kind kind, std::vector<std::size_t> words, std::int64_t start, std::int64_t end,
                   std::optional<Cut> cut = std::nullopt) {
  return Cleanup::Mark{kind, std::move(words), start, end, cut};
}

// The marks are handed in rather than found in the words, so each test decides exactly what is
// marked. By default nothing is cut, placed or filtered, and cut words are shown.
TranscriptPage build(const Fixture& fixture, const Cleanup& cleanup, std::vector<Cut> cuts = {},
                     TranscriptPage::Placed placed = {}, std::optional<Kind> filter = std::nullopt,
                     bool showCuts = true) {
  return TranscriptPage(fixture.spoken(), cleanup, cuts, fixture.episode.tracks, placed, filter, showCuts);
}

std::vector<Type> types(const TranscriptPage::Paragraph& paragraph) {
  std::vector<Type> out;
  for (const Piece& piece : paragraph.pieces) out.push_back(piece.type);
  return out;
}

// Two sentences of one speaker, two seconds apart, so they are two paragraphs: words 0-2 at
// 0.0, 0.5, 1.0 s and words 3-5 at 3.5, 4.0, 4.5 s.
Fixture twoParagraphs() {
  // Each word lasts 0.4 s, so "here." ends at 1.4 s and the silence before "Then" is 2.1 s long.
  Fixture fixture;
  fixture.voice(0, joined({sentence("We begin here.", 0), sentence("Then we go.", 7 * second / 2)}));
  return fixture;
}

TEST(TranscriptPage, OneSpeakerShowsNoVoice) {
  Fixture fixture = twoParagraphs();
  const TranscriptPage page = build(fixture, Cleanup{});
  ASSERT_EQ(page.paragraphs.size(), 2u);
  // With a single speaker there is nobody to tell apart, so the paragraph carries no voice at all.
  EXPECT_FALSE(page.paragraphs[0].voice);
  EXPECT_EQ(page.paragraphs[0].time, "0:00");
  EXPECT_EQ(page.paragraphs[1].time, "0:04");  // 3.5 s rounds up
  EXPECT_EQ(types(page.paragraphs[0]), (std::vector<Type>{Type::word, Type::word, Type::word}));
  EXPECT_EQ(page.paragraphs[0].pieces[2].text, "here.");

  Fixture none;
  // An episode without tracks gives an empty page rather than a failure.
  none.episode.tracks.clear();
  EXPECT_TRUE(build(none, Cleanup{}).paragraphs.empty());
}

TEST(TranscriptPage, SpeakersOfSharedAndOwnTracks) {
  Fixture fixture;
  Track guest = fixture.track(1);
  guest.name = "Guest";
  guest.color = 5;
  fixture.apply(Edit::setTrack(guest));
  // The last argument of sentence() is the speaker, so this one track carries two of them.
  fixture.voice(0, joined({sentence("Hello there.", 0, 0), sentence("Hi host.", 2 * second, 1)}));
  fixture.voice(1, sentence("And me.", 10 * second));
  const TranscriptPage page = build(fixture, Cleanup{});
  ASSERT_EQ(page.paragraphs.size(), 3u);
  // Looked up by first word, so the checks do not depend on the order of the paragraphs. The voice
  // is dereferenced unchecked, which holds because several speakers give each paragraph one.
  std::map<std::string, TranscriptPage::Voice> byFirst;
  for (const auto& paragraph : page.paragraphs) byFirst[paragraph.pieces.front().text] = *paragraph.voice;
  EXPECT_EQ(byFirst["Hello"], (TranscriptPage::Voice{"", 1, 0}));
  EXPECT_EQ(byFirst["Hi"], (TranscriptPage::Voice{"", 2, 1}));
  // The numbers run on across the tracks: the two speakers who share the first track are 1 and 2,
  // and the guest is 3. The last field is the colour, here the 5 set on the guest's own track.
  EXPECT_EQ(byFirst["And"], (TranscriptPage::Voice{"Guest", 3, 5}));
}

TEST(TranscriptPage, OverlappingTracksReadInTimeOrder) {
  // Lee talks from 2 s to 24 s without a pause; Sam answers on a track of their own at 8 s, over
  // Lee. The page reads Lee 0:02, Sam 0:08, Lee again, each voice's sentences whole.
  Fixture fixture;
  Track sam = fixture.track(1);
  sam.name = "Sam";
  fixture.apply(Edit::setTrack(sam));
  std::vector<Word> lee;
  // Eleven sentences, starting at 2, 4 and so on up to 22 s. Each lasts 1.4 s, which leaves gaps
  // of 0.6 s, too short to part paragraphs on their own.
  for (std::int64_t at = 2; at < 24; at += 2) {
    const auto said = sentence("Lee talks on.", at * second);
    lee.insert(lee.end(), said.begin(), said.end());
  }
  fixture.voice(0, lee);
  // Runs from 8.25 to 10.15 s, so it begins inside Lee's sentence of 8 s and ends inside the one
  // of 10 s.
  fixture.voice(1, sentence("Thanks for having me.", 8 * second + second / 4));
  const TranscriptPage page = build(fixture, Cleanup{});
  std::vector<std::pair<std::string, std::string>> heads;
  for (const auto& paragraph : page.paragraphs) heads.emplace_back(paragraph.pieces.front().text, paragraph.time);
  // Lee's sentence of 8 s is not broken off when Sam comes in; it stays whole in the first
  // paragraph. The next one starts at 10 s, after Sam's start, and so opens the third.
  EXPECT_EQ(heads, (std::vector<std::pair<std::string, std::string>>{{"Lee", "0:02"}, {"Thanks", "0:08"}, {"Lee", "0:10"}}));
  ASSERT_EQ(page.paragraphs.size(), 3u);
  EXPECT_EQ(page.paragraphs[1].pieces.size(), 4u);
}

TEST(TranscriptPage, WhollyCutParagraph) {
  Fixture fixture = twoParagraphs();
  // The first paragraph cut whole, with a sound placed at its first word.
  const std::vector<Cut> cuts{{0, 2 * second}};
  const TranscriptPage::Placed placed{{0, {"Riser"}}};
  const TranscriptPage shown = build(fixture, Cleanup{}, cuts, placed);
  ASSERT_EQ(shown.paragraphs.size(), 2u);
  EXPECT_EQ(shown.paragraphs[0].time, "0:00");
  // The label stands before the word it is placed at. It is not part of the speech, so the cut
  // that takes the words leaves it unremoved.
  EXPECT_EQ(types(shown.paragraphs[0]), (std::vector<Type>{Type::placed, Type::word, Type::word, Type::word}));
  EXPECT_TRUE(shown.paragraphs[0].pieces[1].cut);
  EXPECT_FALSE(shown.paragraphs[0].pieces[0].removed());
  EXPECT_EQ(shown.paragraphs[1].time, "0:02");  // 3.5 s less the 2 s cut

  const TranscriptPage hidden = build(fixture, Cleanup{}, cuts, placed, std::nullopt, false);
  // With cut words hidden, the first paragraph would hold only its label, and a label alone does
  // not keep a paragraph on the page.
  ASSERT_EQ(hidden.paragraphs.size(), 1u);
  EXPECT_EQ(hidden.paragraphs[0].pieces.front().text, "Then");
}

TEST(TranscriptPage, HidingCutsKeepsTheRest) {
  Fixture fixture = twoParagraphs();
  // Only "begin" (0.5 to 0.9 s) is cut: its middle lies inside.
  const TranscriptPage page = build(fixture, Cleanup{}, {{second / 2, second * 9 / 10}}, {}, std::nullopt, false);
  ASSERT_EQ(page.paragraphs.size(), 2u);
  // The cut word leaves the page altogether, so "here." moves up to index 1.
  ASSERT_EQ(page.paragraphs[0].pieces.size(), 2u);
  EXPECT_EQ(page.paragraphs[0].pieces[1].text, "here.");
}

TEST(TranscriptPage, FiltersAtTheirBoundaries) {
  Fixture fixture = twoParagraphs();
  const auto words = fixture.spoken().words;
  const std::int64_t firstEnd = words[2].end;       // end of "here."
  const std::int64_t secondStart = words[3].start;  // start of "Then"
  const std::int64_t secondEnd = words[5].end;
  struct Case {
    const char* name;
    Cleanup::Mark mark;
    std::vector<std::string> shown;  // first words of the paragraphs shown
  };
  // A pause belongs to the paragraph in which a word ends exactly where the pause starts, so one
  // frame later it belongs to none. A marker is a point, with its start equal to its end, and
  // belongs to a paragraph from the start of its first word to the end of its last, both included.
  const std::vector<Case> cases{
      {"pause after a word of the first", mark(Kind::pause, {}, firstEnd, secondStart), {"We"}},
      {"pause starting elsewhere", mark(Kind::pause, {}, firstEnd + 1, secondStart), {}},
      {"marker on the first word's start", mark(Kind::marker, {}, secondStart, secondStart), {"Then"}},
      {"marker on the last word's end", mark(Kind::marker, {}, secondEnd, secondEnd), {"Then"}},
      {"marker between paragraphs", mark(Kind::marker, {}, firstEnd + 1, firstEnd + 1), {}},
  };
  for (const Case& c : cases) {
    Cleanup cleanup;
    cleanup.marks = {c.mark};
    // Each case filters by the kind of its own mark, so a paragraph is shown only if that mark was
    // found to belong to it.
    const TranscriptPage page = build(fixture, cleanup, {}, {}, c.mark.kind);
    std::vector<std::string> firsts;
    for (const auto& paragraph : page.paragraphs) firsts.push_back(paragraph.pieces.front().text);
    EXPECT_EQ(firsts, c.shown) << c.name;
  }
}

TEST(TranscriptPage, Pauses) {
  Fixture fixture = twoParagraphs();
  const std::int64_t end = fixture.spoken().words[2].end;
  struct Case {
    std::int64_t length;
    std::optional<Cut> cut;
    std::vector<Cut> cuts;
    std::int64_t tenths;
    bool isCut;
  };
  // The middle of this cut lies 24000 frames after the word's end. Whether the pause counts as cut
  // is decided at that point.
  const Cut removal{end + 12000, end + 36000};
  // A tenth of a second is 4800 frames, and the length is cut down, not rounded: 47999 gives 9 and
  // 60480, which is 12.6 tenths, gives 12.
  const std::vector<Case> cases{
      {47999, std::nullopt, {}, 9, false},
      {60480, removal, {}, 12, false},
      {96000, removal, {removal}, 20, true},
      // A cut that does not hold the middle of the pause's own cut.
      {96000, removal, {{removal.start, removal.start + 100}}, 20, false},
  };
  for (const Case& c : cases) {
    Cleanup cleanup;
    cleanup.marks = {mark(Kind::pause, {}, end, end + c.length, c.cut)};
    const TranscriptPage page = build(fixture, cleanup, c.cuts);
    // The pause starts where the last word ends, so its sign is the paragraph's last piece.
    const Piece& pause = page.paragraphs[0].pieces.back();
    EXPECT_EQ(pause, Piece::pause(c.tenths, c.cut, c.isCut)) << c.length;
    EXPECT_EQ(pause.removed(), c.isCut);
  }
}

TEST(TranscriptPage, MarkedWordsAndOrderOfSigns) {
  Fixture fixture = twoParagraphs();
  const auto words = fixture.spoken().words;
  Cleanup cleanup;
  // The retake marks "We" and "begin", the pause follows "begin", and the filler is "go" in "we
  // go.", or rather word 4, the second of its paragraph.
  cleanup.marks = {mark(Kind::retake, {0, 1}, words[0].start, words[1].end, Cut{words[0].start, words[2].start}),
                   mark(Kind::pause, {}, words[1].end, words[2].start),
                   mark(Kind::filler, {4}, words[4].start, words[4].end, Cut{words[4].start, words[4].end})};
  const TranscriptPage::Placed placed{{1, {"Riser", "Soft whoosh"}}};
  const TranscriptPage page = build(fixture, cleanup, {}, placed);
  // Around word 1 the labels come first, in the order given, then the word itself, then the retake
  // sign after the last word of the retake, and the pause last.
  EXPECT_EQ(types(page.paragraphs[0]),
            (std::vector<Type>{Type::word, Type::placed, Type::placed, Type::word, Type::retake, Type::pause, Type::word}));
  EXPECT_EQ(page.paragraphs[0].pieces[1].text, "Riser");
  EXPECT_EQ(page.paragraphs[0].pieces[2].text, "Soft whoosh");
  EXPECT_EQ(page.paragraphs[0].pieces[0].marked, Kind::retake);
  // "here." lies outside the retake.
  EXPECT_FALSE(page.paragraphs[0].pieces[6].marked);
  EXPECT_EQ(page.paragraphs[1].pieces[1].marked, Kind::filler);

  // Cut, the filler word shows no mark and the retake sign follows its word's cut.
  const TranscriptPage cut = build(fixture, cleanup, {{words[0].start, words[2].start}, {words[4].start, words[4].end}},
                                   placed);
  EXPECT_FALSE(cut.paragraphs[1].pieces[1].marked);
  EXPECT_TRUE(cut.paragraphs[1].pieces[1].cut);
  EXPECT_FALSE(cut.paragraphs[0].pieces[0].marked);
  // The cut runs up to the start of "here." and so holds both retaken words. They stay on the page
  // as cut pieces, so the sign is still at index 4.
  EXPECT_EQ(cut.paragraphs[0].pieces[4], Piece::retake(true));
}

TEST(TranscriptPage, SoundsAndHeardEntries) {
  Fixture fixture;
  fixture.voice(0, {word("Well", 0, 10000), word("[cough]", 12000, 20000), word("[door slams]", 22000, 30000),
                    word("[laughs]", 32000, 40000)});
  const VezuveVor::Spoken spoken = fixture.spoken();
  // Here the marks are found by the real cleanup, since the test is about how bracketed entries
  // are told apart.
  const Cleanup cleanup(spoken, fixture.episode);
  const TranscriptPage page(spoken, cleanup, {}, fixture.episode.tracks, {}, std::nullopt, true);
  ASSERT_EQ(page.paragraphs.size(), 1u);
  const auto& pieces = page.paragraphs[0].pieces;
  // The gaps of 2000 frames between the entries are too short to add pause signs.
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_EQ(pieces[1], Piece::noise(1, Kind::cough, false));
  // A bracketed entry that is neither a cough nor a laugh is shown as text without its brackets.
  // The first argument is the index of the spoken word.
  EXPECT_EQ(pieces[2], Piece::heard(2, "door slams", false));
  EXPECT_EQ(pieces[3], Piece::noise(3, Kind::laugh, false));
}

}  // namespace
