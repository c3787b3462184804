#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace Corvane {

namespace Sheets {
Q_NAMESPACE
QML_NAMED_ELEMENT(Sheet)

// What can lie over the window: nothing, or the episode's export sheet.
enum class Sheet { none, exportSheet };
Q_ENUM_NS(Sheet)

}  // namespace Sheets

using Sheets::Sheet;

}  // namespace Corvane
