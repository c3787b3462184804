/*
 * Turns a page of pieces into one rich text document, then translates between piece indices and
 * character positions in it. make lays down the caption, then a head block and a body block per
 * paragraph, and records one range per piece as it goes. Those ranges stay ascending and apart,
 * which the binary searches in Built::pieces rely on. The body font and line height are made once,
 * while colours are looked up for each document.
 */
#include "TranscriptText.hpp"

#include "ColorCatalogue.hpp"
#include "TextStyle.hpp"
#include "TrackPalette.hpp"
#include "TranscriptObjects.hpp"
#include "TranscriptTexts.hpp"

#include <QAbstractTextDocumentLayout>
#include <QLocale>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <algorithm>

namespace Corvane {

using Piece = TranscriptPage::Piece;
using Type = Piece::Type;
using Kind = VezuveVor::Cleanup::Kind;

namespace {

double lineOf(const TextStyle& style, double fallback) { return style.lineHeight.value_or(fallback); }

QTextBlockFormat fixedLines(double height, double spacing) {
  QTextBlockFormat format;
  format.setLineHeight(height + spacing, QTextBlockFormat::FixedHeight);
  return format;
}

QTextBlockFormat headStyle(bool named) {
  QTextBlockFormat format =
      fixedLines(lineOf(named ? TextStyle::textHeadline() : TextStyle::textMono(), 18), 0);
  format.setTopMargin(24);
  format.setBottomMargin(6);
  return format;
}

// The side margins equal the pad by which the view widens a word's background, so a background at
// either edge has room. Without a line height in the style, lines are 29 + 2 = 31 high.
const QTextBlockFormat& wordStyle() {
  static const QTextBlockFormat format = [] {
    QTextBlockFormat made = fixedLines(TranscriptText::wordLine(), 2);
    made.setLeftMargin(TranscriptText::pad);
    made.setRightMargin(TranscriptText::pad);
    return made;
  }();
  return format;
}

// The shared formats of one appearance: words (with the spaces between pieces, whose extra room
// the font's word spacing gives), cut words, and the head's runs.
struct Formats {
  QTextCharFormat word;
  QTextCharFormat cut;
  QTextCharFormat caption;
  QTextCharFormat name;
  QTextCharFormat nameEnd;
  QTextCharFormat time;

  explicit Formats(Appearance appearance) {
    const auto color = [&](const char* set) {
      return ColorCatalogue::shared().set(QString::fromLatin1(set), appearance).value_or(QColor(Qt::transparent));
    };
    word.setFont(TranscriptText::wordFont());
    word.setForeground(color("labelToken"));
    // Copied once the font is set, so cut words differ from the others in colour and strike-out
    // alone.
    cut = word;
    cut.setForeground(color("tertiaryLabelToken"));
    cut.setFontStrikeOut(true);
    QFont captionFont = TextStyle::textCaption().layerFont();
    caption.setFont(captionFont);
    caption.setForeground(color("tertiaryLabelToken"));
    QFont nameFont = TextStyle::textHeadline().layerFont();
    name.setFont(nameFont);
    name.setForeground(color("secondaryLabelToken"));
    nameEnd = name;
    // Letter spacing is added after each letter, so a format used for the last letter alone makes
    // the gap of 8 before the time.
    nameFont.setLetterSpacing(QFont::AbsoluteSpacing, 8);
    nameEnd.setFont(nameFont);
    time.setFont(TextStyle::textMono().layerFont());
    time.setForeground(color("tertiaryLabelToken"));
  }
};

struct Look {
  const char* icon;
  const char* fill;
  const char* tint;
};

Look lookOf(const Piece& piece) {
  switch (piece.type) {
    case Type::sound:
      return piece.sound == Kind::laugh ? Look{"sf:face.smiling", "successSoft", "success"}
                                        : Look{"sf:lungs", "surfaceHigh", "secondaryLabelToken"};
    case Type::heard: return {"sf:waveform", "surfaceHigh", "secondaryLabelToken"};
    case Type::pause: return {"sf:pause", "surfaceHigh", "secondaryLabelToken"};
    case Type::retake: return {"sf:arrow.uturn.backward", "recordSoft", "record"};
    case Type::placed: return {"sf:pin.fill", "accentSoft", "accentToken"};
    case Type::word: break;
  }
  return {"", "", ""};
}

// A pause keeps its state in isCut, and a placed label is never faint; the rest go by cut.
bool faintOf(const Piece& piece) {
  switch (piece.type) {
    case Type::pause: return piece.isCut;
    case Type::placed: return false;
    default: return piece.cut;
  }
}

}  // namespace

double TranscriptText::wordLine() {
  static const double line = TextStyle::textTranscript().lineHeight ? *TextStyle::textTranscript().lineHeight + 2 : 29;
  return line;
}

const QFont& TranscriptText::wordFont() {
  static const QFont font = [] {
    QFont made = TextStyle::textTranscript().layerFont();
    // Widens the space character itself, so the gap between pieces grows while still counting as
    // one character in the ranges.
    made.setWordSpacing(5);
    return made;
  }();
  return font;
}

QString TranscriptText::pillLabel(const Piece& piece) {
  switch (piece.type) {
    case Type::sound: return piece.sound == Kind::laugh ? TranscriptTexts::laughKept : TranscriptTexts::cough;
    case Type::heard:
    case Type::placed: return QString::fromStdString(piece.text);
    // Tenths become seconds with one decimal in the user's locale: 15 gives 1.5, or 1,5 where the
    // comma is the decimal sign.
    case Type::pause: return QLocale().toString(double(piece.tenths) / 10.0, 'f', 1) + TranscriptTexts::pause;
    case Type::retake: return TranscriptTexts::retake;
    case Type::word: break;
  }
  return QString::fromStdString(piece.text);
}

QString TranscriptText::voiceName(const TranscriptPage::Voice& voice) {
  return voice.name.empty() ? TranscriptTexts::voice + QString::number(voice.number) : QString::fromStdString(voice.name);
}

TranscriptText::Built TranscriptText::make(const TranscriptPage& page, const QString& source, Appearance appearance) {
  Built built;
  built.text = std::make_shared<QTextDocument>();
  QTextDocument& document = *built.text;
  document.setUndoRedoEnabled(false);
  document.setDocumentMargin(0);
  document.setDefaultFont(wordFont());
  const Formats formats(appearance);
  // Every inline object is this one character in the text, however long the label drawn for it.
  const QString object(QChar::ObjectReplacementCharacter);

  QTextCursor cursor(&document);
  // One edit block, so the layout hears of the text once, when it is whole.
  cursor.beginEditBlock();
  cursor.setBlockFormat(fixedLines(lineOf(TextStyle::textCaption(), 14), 2));
  cursor.insertText(object, TranscriptObjects::symbolFormat(QStringLiteral("sf:captions.bubble"), 11,
                                                            QStringLiteral("tertiaryLabelToken")));
  cursor.insertText(source, formats.caption);

  built.ranges.reserve(page.pieceCount());
  // Runs of one format go in with one insertion: the words and spaces of a body mostly share one.
  QString run;
  // Compared by address, so put must get members of formats, not temporaries. It is null only
  // while run is empty, so flush does not dereference null.
  const QTextCharFormat* runFormat = nullptr;
  const auto flush = [&] {
    if (!run.isEmpty()) cursor.insertText(run, *runFormat);
    run.clear();
  };
  const auto put = [&](const QString& text, const QTextCharFormat& format) {
    if (runFormat != &format) flush();
    runFormat = &format;
    run += text;
  };
  int at = cursor.position();
  for (const TranscriptPage::Paragraph& paragraph : page.paragraphs) {
    flush();
    const bool named = paragraph.voice.has_value();
    cursor.insertBlock(headStyle(named), formats.time);
    if (named) {
      const auto& voice = *paragraph.voice;
      cursor.insertText(object, TranscriptObjects::dotFormat(TrackPalette::color(voice.color)));
      const QString name = voiceName(voice);
      cursor.insertText(name.left(name.size() - 1), formats.name);
      cursor.insertText(name.right(1), formats.nameEnd);
    }
    cursor.insertText(QString::fromStdString(paragraph.time), formats.time);
    cursor.insertBlock(wordStyle(), formats.word);
    // Exact here, as nothing waits in run. Inside the body the position is counted by hand,
    // because text held in run has not moved the cursor yet.
    at = cursor.position();
    const int bodyStart = at;
    for (const Piece& piece : paragraph.pieces) {
      // The joining space belongs to no piece. With a body at 10, the words "so" and "then" get
      // {10, 2} and {13, 4}, and 12 is the space.
      if (at > bodyStart) {
        put(QStringLiteral(" "), formats.word);
        ++at;
      }
      if (piece.type == Type::word) {
        // Measured after conversion: document positions count UTF-16 units, while piece.text holds
        // UTF-8 bytes, so "é" is one position but two bytes.
        const QString text = QString::fromStdString(piece.text);
        put(text, piece.cut ? formats.cut : formats.word);
        built.ranges.push_back({at, int(text.size())});
        if (!piece.cut && piece.marked)
          built.tints.push_back({built.ranges.back(), piece.marked == Kind::retake ? QStringLiteral("recordSoft")
                                                                                   : QStringLiteral("warningSoft")});
        at += int(text.size());
      } else {
        // The run must go in first, or the pill would land before the words it follows.
        flush();
        const Look look = lookOf(piece);
        cursor.insertText(object, TranscriptObjects::pillFormat(pillLabel(piece), QString::fromLatin1(look.icon),
                                                               QString::fromLatin1(look.fill),
                                                               QString::fromLatin1(look.tint), faintOf(piece)));
        runFormat = nullptr;
        built.ranges.push_back({at, 1});
        ++at;
      }
    }
  }
  flush();
  cursor.endEditBlock();
  auto* objects = new TranscriptObjects(appearance, &document);
  // The layout asks these handlers for the size of the object characters, so they are registered
  // before the view measures the document.
  document.documentLayout()->registerHandler(TranscriptObjects::pill, objects);
  document.documentLayout()->registerHandler(TranscriptObjects::glyph, objects);
  return built;
}

// With ranges {10, 2} and {13, 4}, a caret at 11 or 12 gives piece 0, one at 13 gives piece 1 and
// one at 18 gives none. The range {11, 3} ends at 14 and touches both, giving {0, 2}.
std::optional<TranscriptText::Pieces> TranscriptText::Built::pieces(Range range) const {
  const int location = range.location;
  // The first piece ending after the location.
  const auto first = std::upper_bound(ranges.begin(), ranges.end(), location,
                                      [](int value, const Range& piece) { return value < piece.end(); });
  if (range.length <= 0) {
    if (first != ranges.end() && first->location <= location) {
      const auto i = std::size_t(first - ranges.begin());
      return Pieces{i, i + 1};
    }
    if (first != ranges.begin() && std::prev(first)->end() == location) {
      const auto i = std::size_t(first - ranges.begin()) - 1;
      return Pieces{i, i + 1};
    }
    return std::nullopt;
  }
  const int end = location + range.length;
  // The range lies in a gap or past the last piece, such as {12, 1}, the space alone.
  if (first == ranges.end() || first->location >= end) return std::nullopt;
  // The last piece starting before the end.
  const auto after = std::lower_bound(ranges.begin(), ranges.end(), end,
                                      [](const Range& piece, int value) { return piece.location < value; });
  return Pieces{std::size_t(first - ranges.begin()), std::size_t(after - ranges.begin())};
}

// Empty, reversed and out-of-range indices give none, which the view uses to drop a selection that
// does not fit. Pieces {0, 2} over {10, 2} and {13, 4} give {10, 7}, the space between included.
std::optional<TranscriptText::Range> TranscriptText::Built::characters(Pieces pieces) const {
  if (pieces.lower >= pieces.upper || pieces.upper > ranges.size()) return std::nullopt;
  const int location = ranges[pieces.lower].location;
  return Range{location, ranges[pieces.upper - 1].end() - location};
}

}  // namespace Corvane
