#pragma once

#include <QStringList>

namespace Corvane {

// The brand font files in the program's resources, registered once per process before a view
// draws in a brand font. A file the program does not carry is skipped; its family then falls
// back to the design typeface.
struct BrandFonts {
  // The first read registers the files found and the design fonts; gives the design fonts' value.
  static bool registered();
  // The brand font files the program carries.
  static QStringList found();
};

}  // namespace Corvane
