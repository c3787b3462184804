#include "ExportMessage.hpp"

#include "ExportTexts.hpp"

namespace Corvane {

QString exportMessage(const StudioAudio::ExportError& error) {
  using Kind = StudioAudio::ExportError::Kind;
  using Audio = AudioCore::AudioError;
  const char* text = ExportTexts::notWritten;
  switch (error.kind) {
    case Kind::missingSource:
    case Kind::outside:  // a file that leads out of the package is not there for the export
      text = ExportTexts::missingSource;
      break;
    case Kind::audio:
      switch (error.audio) {
        case Audio::io:
          text = ExportTexts::audioIo;
          break;
        case Audio::format:
          text = ExportTexts::audioFormat;
          break;
        case Audio::device:
          text = ExportTexts::audioDevice;
          break;
        case Audio::argument:
          text = ExportTexts::audioArgument;
          break;
        case Audio::state:
          text = ExportTexts::audioState;
          break;
        case Audio::permission:
          text = ExportTexts::audioPermission;
          break;
      }
      break;
    case Kind::targetMissed:
      text = ExportTexts::targetMissed;
      break;
    case Kind::nothingToExport:
      text = ExportTexts::nothingToExport;
      break;
    case Kind::unreadable:
      text = ExportTexts::unreadable;
      break;
    case Kind::cancelled:
      text = ExportTexts::notWritten;
      break;
  }
  return QString::fromUtf8(text);
}

}  // namespace Corvane
