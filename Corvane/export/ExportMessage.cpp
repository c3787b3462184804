/*
 * Picks the sentence for a failed export by the kind of its error. Most kinds map to a fixed text;
 * audio errors name the path that couldn't be written or go on to audioMessage().
 */
#include "ExportMessage.hpp"

#include <QDir>

#include "AudioMessage.hpp"
#include "ExportTexts.hpp"

namespace Corvane {

QString exportMessage(const StudioAudio::ExportError& error) {
  using Kind = StudioAudio::ExportError::Kind;
  // Also the answer for a value that no case covers.
  const char* text = ExportTexts::notWritten;
  switch (error.kind) {
    case Kind::missingSource:
    case Kind::outside:  // a file that leads out of the package is not there for the export
      text = ExportTexts::missingSource;
      break;
    case Kind::audio:
      // Tested first, because this sentence can name the path.
      if (error.isUnwritable())
        return QString::fromUtf8(ExportTexts::unwritable)
            .arg(QDir::toNativeSeparators(QString::fromStdString(error.path)));
      return audioMessage(error.audio);
    case Kind::targetMissed:
      text = ExportTexts::targetMissed;
      break;
    case Kind::nothingToExport:
      text = ExportTexts::nothingToExport;
      break;
    case Kind::unreadable:
      text = ExportTexts::unreadable;
      break;
    // ExportData goes back to ready on a cancel and doesn't ask for this text.
    case Kind::cancelled:
      text = ExportTexts::notWritten;
      break;
  }
  return QString::fromUtf8(text);
}

}  // namespace Corvane
