// The transcript text without a window: piece ranges and their lookup, heads, word states and
// pills.
#include "ColorCatalogue.hpp"
#include "TranscriptObjects.hpp"
#include "TranscriptText.hpp"

#include <gtest/gtest.h>

#include <QLocale>
#include <QTextBlock>
#include <QTextCursor>

namespace {

using namespace Corvane;
using Piece = TranscriptPage::Piece;
using Range = TranscriptText::Range;
using Pieces = TranscriptText::Pieces;
using Kind = VezuveVor::Cleanup::Kind;

// Each paragraph built here carries the time "0:05". The head checks compare with that text, and
// the five characters of the "only the head line" case are its four and the break after it.
TranscriptPage::Paragraph paragraph(std::vector<Piece> pieces, std::optional<TranscriptPage::Voice> voice = {}) {
  return TranscriptPage::Paragraph{std::move(voice), "0:05", std::move(pieces)};
}

// QTextCursor::charFormat() gives the format of the character before the cursor, so the cursor
// goes one past `position` to read the character at `position` itself.
QTextCharFormat formatAt(const TranscriptText::Built& built, int position) {
  QTextCursor cursor(built.text.get());
  cursor.setPosition(position + 1);
  return cursor.charFormat();
}

// A range is a location and a length, with end() exclusive: the first setPosition drops the anchor
// at the start and the second drags the cursor to the end, which leaves exactly the range
// selected.
QString textOf(const TranscriptText::Built& built, Range range) {
  QTextCursor cursor(built.text.get());
  cursor.setPosition(range.location);
  cursor.setPosition(range.end(), QTextCursor::KeepAnchor);
  return cursor.selectedText();
}

// Pieces 0-2 in the first paragraph, 3-6 in the second.
TranscriptPage sample() {
  TranscriptPage page;
  // The numbers given to spoken() run 0 to 4 over both paragraphs and skip the pause, so they part
  // from the piece positions: "Then" is given 2 but is piece 3, and the retake pill, which has no
  // number, is piece 6.
  page.paragraphs = {paragraph({Piece::spoken(0, "We", false, {}), Piece::spoken(1, "begin", false, {}),
                                Piece::pause(15, VezuveVor::Cut{10, 20}, false)}),
                     paragraph({Piece::spoken(2, "Then", false, {}), Piece::spoken(3, "we", false, {}),
                                Piece::spoken(4, "go", false, {}), Piece::retake(true)})};
  return page;
}

TEST(TranscriptText, EmptyPageIsTheCaptionAlone) {
  const auto built = TranscriptText::make(TranscriptPage{}, "Transcribed", Appearance::light);
  EXPECT_TRUE(built.ranges.empty());
  EXPECT_EQ(built.text->blockCount(), 1);
  EXPECT_EQ(built.text->toPlainText(), QString(QChar::ObjectReplacementCharacter) + "Transcribed");
  EXPECT_FALSE(built.pieces({0, 0}));
  // The caption is 12 characters, one for the object and 11 for "Transcribed", so this range
  // covers the whole text and still finds no piece.
  EXPECT_FALSE(built.pieces({0, 12}));
}

TEST(TranscriptText, RangesAreThePiecesWithOneSpaceBetween) {
  const auto built = TranscriptText::make(sample(), "Transcribed", Appearance::light);
  ASSERT_EQ(built.ranges.size(), 7u);
  EXPECT_EQ(textOf(built, built.ranges[0]), "We");
  EXPECT_EQ(textOf(built, built.ranges[1]), "begin");
  EXPECT_EQ(textOf(built, built.ranges[2]), QString(QChar::ObjectReplacementCharacter));
  EXPECT_EQ(textOf(built, built.ranges[4]), "we");
  // The space between two neighbours belongs to neither range: a piece ends where the space stands
  // and the next begins one further on.
  for (std::size_t i = 0; i + 1 < built.ranges.size(); ++i) {
    if (i == 2) continue;  // the paragraphs' break and the next head lie between
    EXPECT_EQ(built.ranges[i + 1].location, built.ranges[i].end() + 1) << i;
    EXPECT_EQ(built.text->characterAt(built.ranges[i].end()), u' ') << i;
  }
  // Each paragraph is a head block and a body block after the caption.
  EXPECT_EQ(built.text->blockCount(), 5);
  // Block 0 is the caption, then head and body alternate: 1 and 2 for the first paragraph, 3 and 4
  // for the second. Piece 3 is the first of the second body, hence block 4.
  EXPECT_EQ(built.text->findBlock(built.ranges[0].location).blockNumber(), 2);
  EXPECT_EQ(built.text->findBlock(built.ranges[3].location).blockNumber(), 4);
  EXPECT_EQ(built.text->findBlockByNumber(3).text(), "0:05");
}

TEST(TranscriptText, PiecesOfRanges) {
  const auto built = TranscriptText::make(sample(), "Transcribed", Appearance::light);
  const auto& r = built.ranges;
  struct Case {
    const char* name;
    Range range;
    std::optional<Pieces> pieces;
  };
  // Pieces are half open, {lower, upper}. A caret on a space counts for the piece before it, while
  // a selection of that space alone holds no piece. A piece touched in part is taken whole:
  // "inside 3 to inside 5" starts one character into "Then" and ends one into "go", and gives {3,
  // 6}.
  const std::vector<Case> cases{
      {"caret inside a word", {r[1].location + 2, 0}, Pieces{1, 2}},
      {"caret on the space after a piece", {r[0].end(), 0}, Pieces{0, 1}},
      {"caret at the start of the next", {r[1].location, 0}, Pieces{1, 2}},
      {"caret in a head", {r[2].end() + 2, 0}, std::nullopt},
      {"only the space", {r[3].end(), 1}, std::nullopt},
      {"only the head line", {r[2].end() + 1, 5}, std::nullopt},
      {"inside 3 to inside 5", {r[3].location + 1, r[5].location - r[3].location}, Pieces{3, 6}},
      {"across the paragraphs", {r[1].location, r[4].end() - r[1].location}, Pieces{1, 5}},
      {"one whole piece", r[6], Pieces{6, 7}},
  };
  for (const Case& c : cases) EXPECT_EQ(built.pieces(c.range), c.pieces) << c.name;
  // The way back from pieces to characters runs from the first piece's start to the last one's
  // end, spaces between included. Seven pieces make 7 the highest upper bound, so {5, 8} gives
  // nothing rather than being clamped.
  EXPECT_EQ(built.characters(Pieces{3, 6}), (Range{r[3].location, r[5].end() - r[3].location}));
  EXPECT_FALSE(built.characters(Pieces{5, 8}));
}

TEST(TranscriptText, HeadsWithAndWithoutVoice) {
  TranscriptPage page;
  // The first voice has no name, so its head falls back to "Voice" and the number 2 given with it.
  // The last paragraph has no voice at all, and its head is the bare time without the dot.
  page.paragraphs = {paragraph({Piece::spoken(0, "Hi", false, {})}, TranscriptPage::Voice{"", 2, 1}),
                     paragraph({Piece::spoken(1, "Yo", false, {})}, TranscriptPage::Voice{"Guest", 3, 4}),
                     paragraph({Piece::spoken(2, "No", false, {})})};
  const auto built = TranscriptText::make(page, "Transcribed", Appearance::dark);
  const QString dot(QChar::ObjectReplacementCharacter);
  // Name and time stand next to each other with no space in the text; the gap seen on screen comes
  // from letter spacing.
  EXPECT_EQ(built.text->findBlockByNumber(1).text(), dot + "Voice 20:05");
  EXPECT_EQ(built.text->findBlockByNumber(3).text(), dot + "Guest0:05");
  EXPECT_EQ(built.text->findBlockByNumber(5).text(), "0:05");
  // The name's last letter opens the gap before the time.
  const int head = built.text->findBlockByNumber(3).position();
  // The dot is character 0 of the head and "Guest" is 1 to 5, so +5 is the "t" with the widened
  // spacing and +4 the "s" without it.
  EXPECT_EQ(formatAt(built, head + 5).font().letterSpacing(), 8);
  EXPECT_EQ(formatAt(built, head + 4).font().letterSpacing(), 0);
  EXPECT_EQ(formatAt(built, head).objectType(), TranscriptObjects::glyph);
}

TEST(TranscriptText, WordStates) {
  TranscriptPage page;
  page.paragraphs = {paragraph({Piece::spoken(0, "kept", false, {}), Piece::spoken(1, "um", false, Kind::filler),
                                Piece::spoken(2, "again", false, Kind::retake), Piece::spoken(3, "gone", true, {})})};
  const auto built = TranscriptText::make(page, "Transcribed", Appearance::light);
  const auto& r = built.ranges;
  // The soft backgrounds of filler and retake are kept as a list of ranges beside the text, while
  // the look of a cut word is read from its character format. Neither the plain word nor the cut
  // one has an entry.
  EXPECT_EQ(built.tints, (std::vector<TranscriptText::Tint>{{r[1], "warningSoft"}, {r[2], "recordSoft"}}));
  const auto cut = formatAt(built, r[3].location);
  EXPECT_TRUE(cut.fontStrikeOut());
  EXPECT_EQ(cut.foreground().color(), ColorCatalogue::shared().set("tertiaryLabelToken", Appearance::light));
  EXPECT_FALSE(formatAt(built, r[0].location).fontStrikeOut());
  EXPECT_EQ(formatAt(built, r[0].location).foreground().color(),
            ColorCatalogue::shared().set("labelToken", Appearance::light));
}

TEST(TranscriptText, PillsLabelsLooksAndFaintness) {
  struct Case {
    Piece piece;
    QString label;
    QString icon;
    QString fill;
    bool faint;
  };
  // Pauses are given in tenths of a second: 20 reads "2.0 s" and 7 reads "0.7 s". For noises and
  // pauses the faint look follows the cut flag, and an uncut laugh also says "kept" in its label.
  const std::vector<Case> cases{
      {Piece::noise(0, Kind::laugh, false), "laugh, kept", "sf:face.smiling", "successSoft", false},
      {Piece::noise(0, Kind::cough, true), "cough", "sf:lungs", "surfaceHigh", true},
      {Piece::heard(0, "door", false), "door", "sf:waveform", "surfaceHigh", false},
      {Piece::pause(20, VezuveVor::Cut{0, 1}, true), "2.0 s pause", "sf:pause", "surfaceHigh", true},
      {Piece::pause(7, std::nullopt, false), "0.7 s pause", "sf:pause", "surfaceHigh", false},
      {Piece::retake(true), "Retake", "sf:arrow.uturn.backward", "recordSoft", true},
      {Piece::placed("Riser"), "Riser", "sf:pin.fill", "accentSoft", false},
  };
  TranscriptPage page;
  std::vector<Piece> pieces;
  for (const Case& c : cases) pieces.push_back(c.piece);
  // All pieces go into one paragraph in the order of the cases, so range i belongs to case i.
  page.paragraphs = {paragraph(pieces)};
  const auto built = TranscriptText::make(page, "Transcribed", Appearance::light);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // A pill is a single object character, so the format at its location carries everything about
    // it: label, icon, fill and faintness are custom properties of that format.
    const auto format = formatAt(built, built.ranges[i].location);
    EXPECT_EQ(format.objectType(), TranscriptObjects::pill) << i;
    EXPECT_EQ(format.stringProperty(TranscriptObjects::label), cases[i].label) << i;
    EXPECT_EQ(format.stringProperty(TranscriptObjects::icon), cases[i].icon) << i;
    EXPECT_EQ(format.stringProperty(TranscriptObjects::fill), cases[i].fill) << i;
    EXPECT_EQ(format.boolProperty(TranscriptObjects::faint), cases[i].faint) << i;
  }
  EXPECT_EQ(TranscriptObjects::pillWidth(""), 27);
}

TEST(TranscriptText, PauseInTheLocalesDecimalSign) {
  // A default-constructed QLocale copies the current default, which belongs to the whole process.
  // It is put back before the last check, and as EXPECT does not leave the test, a failure above
  // still restores it for the tests that follow.
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(TranscriptText::pillLabel(Piece::pause(15, std::nullopt, false)), "1,5 s pause");
  QLocale::setDefault(before);
  EXPECT_EQ(TranscriptText::pillLabel(Piece::pause(15, std::nullopt, false)), "1.5 s pause");
}

}  // namespace
