#pragma once

#include <QString>
#include <QStringList>

namespace Corvane {

// A text that views look up in the string table: a key with "%1"... placeholders and the
// arguments put into them.
struct TextResource {
  QString key;
  QStringList arguments;

  bool operator==(const TextResource&) const = default;
  // The text in the current language (the key itself where no translation is loaded).
  QString resolved() const;
};

}  // namespace Corvane
