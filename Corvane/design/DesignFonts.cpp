#include "DesignFonts.hpp"

#include <QFile>
#include <QFontDatabase>
#include <mutex>

using namespace Qt::StringLiterals;

namespace Corvane {

QStringList DesignFonts::files() {
  static const QStringList list = [] {
    QStringList names;
    const QStringList weights{u"Thin"_s,     u"ExtraLight"_s, u"Light"_s,     u"Regular"_s, u"Medium"_s,
                              u"SemiBold"_s, u"Bold"_s,       u"ExtraBold"_s, u"Black"_s};
    for (const auto& weight : weights) names.append(u"Inter-"_s + weight + u".otf"_s);
    for (const auto& weight : weights)
      names.append(u"Inter-"_s + (weight == u"Regular"_s ? QString() : weight) + u"Italic.otf"_s);
    return names;
  }();
  return list;
}

QStringList DesignFonts::registerFiles(const QStringList& provided) {
  QStringList done;
  for (const auto& name : files()) {
    if (provided.contains(name)) continue;
    const QString path = u":/Corvane/Design/fonts/"_s + name;
    if (!QFile::exists(path)) continue;  // a missing file is skipped without notice
    if (QFontDatabase::addApplicationFont(path) >= 0) done.append(name);
  }
  return done;
}

bool DesignFonts::registered() {
  static std::once_flag once;
  std::call_once(once, [] { registerFiles({}); });
  return true;
}

QString DesignFonts::systemFamily() { return u"Inter"_s; }

QString DesignFonts::monospacedFamily() { return u"DejaVu Sans Mono"_s; }

QString DesignFonts::serifFamily() { return u"DejaVu Serif"_s; }

}  // namespace Corvane
