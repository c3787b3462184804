#include "AppLocale.hpp"

using namespace Qt::StringLiterals;

namespace Corvane {

QLocale AppLocale::make(const QLocale& user, const std::optional<QString>& language) {
  if (!language) return user;
  const QLocale named(*language);
  return QLocale(named.language(), named.script(), user.territory());
}

const QLocale& AppLocale::current() {
  // The application's texts are written in English and not translated yet.
  static const QLocale locale = make(QLocale::system(), u"en"_s);
  return locale;
}

}  // namespace Corvane
