/*
 * Maps each LibraryError to its display text; a value outside the enum gives an empty string.
 */
#include "LibraryError.hpp"

#include "LibraryTexts.hpp"

namespace Corvane {

QString message(LibraryError error) {
  switch (error) {
    case LibraryError::folderUnavailable:
      return LibraryTexts::folderUnavailable;
    case LibraryError::notWritten:
      return LibraryTexts::notWritten;
  }
  return {};
}

}  // namespace Corvane
