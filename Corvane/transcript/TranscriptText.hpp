#pragma once

#include "Appearance.hpp"
#include "TranscriptPage.hpp"

#include <QFont>
#include <QString>
#include <QTextDocument>

#include <memory>
#include <optional>
#include <vector>

namespace Corvane {

// The transcript page as text: a caption line, then for every paragraph a head line (speaker
// dot, name, time) and a body line of pieces: words as text, everything else as inline pills
// drawn by TranscriptObjects. While building it notes the character range of every piece, so the
// view maps clicks, drags and the model's chosen range between pieces and characters. Marked
// words carry no background: the view paints their tint from the lines' geometry.
struct TranscriptText {
  struct Range {
    int location = 0;
    int length = 0;
    int end() const { return location + length; }
    bool operator==(const Range&) const = default;
  };
  // A word tinted for its mark, with the colour set that tints it.
  struct Tint {
    Range range;
    QString color;
    bool operator==(const Tint&) const = default;
  };
  // A half-open range of piece indices.
  struct Pieces {
    std::size_t lower = 0;
    std::size_t upper = 0;
    bool operator==(const Pieces&) const = default;
  };

  struct Built {
    std::shared_ptr<QTextDocument> text;
    std::vector<Range> ranges;  // one per piece, in page order, ascending, apart
    std::vector<Tint> tints;    // ascending

    // The pieces a character range touches (a caret: the piece holding it, else the one ending
    // there), or none.
    std::optional<Pieces> pieces(Range range) const;
    // From the start of the first piece to the end of the last one; none past the last piece.
    std::optional<Range> characters(Pieces pieces) const;
  };

  // The text of a page with its caption, in the colours of one appearance.
  static Built make(const TranscriptPage& page, const QString& source, Appearance appearance);

  // The line height of a body line, its font and the pad of painted backgrounds.
  static double wordLine();
  static const QFont& wordFont();
  static constexpr double pad = 2.5;
  // The pill text of a piece other than a word ("1.5 s pause", "cough", a placed label).
  static QString pillLabel(const TranscriptPage::Piece& piece);
  // The name of a voice: its track's name, or "Voice 2".
  static QString voiceName(const TranscriptPage::Voice& voice);
};

}  // namespace Corvane
