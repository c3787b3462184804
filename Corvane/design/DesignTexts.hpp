#pragma once

#include <QString>

// The texts of the design system's own formats that people read.
namespace Corvane::DesignTexts {

// Sizes of files: "Zero KB", "1 byte", "12 bytes".
inline const QString zeroBytes = QStringLiteral("Zero KB");
inline const QString byte = QStringLiteral(" byte");
inline const QString bytes = QStringLiteral(" bytes");

}  // namespace Corvane::DesignTexts
