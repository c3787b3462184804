#pragma once

#include <QLocale>
#include <QString>
#include <optional>

namespace Corvane {

// The locale of the application's views: the application's language with the user's region.
struct AppLocale {
  // The user's locale with its language replaced by the given one, keeping the user's region
  // (a region the identifier names is dropped); unchanged when no language is given.
  static QLocale make(const QLocale& user, const std::optional<QString>& language);
  // make() of the system locale and the first language the application is written in.
  static const QLocale& current();
};

}  // namespace Corvane
