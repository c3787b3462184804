/*
 * Registers the bundled typeface with Qt's font database, either on a background thread begun by
 * registerAhead() or on the first call to registered(). The two meet in one mutex-guarded state,
 * so the full set is registered by one of them and not by both. Callers that need the typeface go
 * through registered(), which returns only when the work is over.
 */
#include "DesignFonts.hpp"

#include <QFile>
#include <QFontDatabase>
#include <QResource>
#include <future>
#include <mutex>
#include <optional>

using namespace Qt::StringLiterals;

namespace Corvane {

QStringList DesignFonts::files() {
  static const QStringList list = [] {
    QStringList names;
    const QStringList weights{u"Thin"_s,     u"ExtraLight"_s, u"Light"_s,     u"Regular"_s, u"Medium"_s,
                              u"SemiBold"_s, u"Bold"_s,       u"ExtraBold"_s, u"Black"_s};
    for (const auto& weight : weights) names.append(u"Inter-"_s + weight + u".otf"_s);
    // The regular weight drops its name in italic: "Inter-Italic.otf", beside
    // "Inter-BoldItalic.otf" for bold.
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
    if (registerBuiltIn(path) >= 0) done.append(name);
  }
  return done;
}

int DesignFonts::registerBuiltIn(const QString& path) {
  const QResource resource(path);
  // A packed resource has no bytes of its own to point at.
  if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression)
    return QFontDatabase::addApplicationFont(path);
  // fromRawData makes no copy, so the bytes must outlive the font's use; this holds for resource
  // data compiled into the program.
  return QFontDatabase::addApplicationFontFromData(
      QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), qsizetype(resource.size())));
}

namespace {

// The registration begun ahead, and whether the first read has gone by (after which none begins).
struct Ahead {
  std::mutex mutex;
  std::optional<std::shared_future<void>> begun;
  bool read = false;
};

Ahead& ahead() {
  static Ahead shared;
  return shared;
}

}  // namespace

void DesignFonts::registerAhead() {
  Ahead& state = ahead();
  std::lock_guard lock(state.mutex);
  if (state.begun || state.read) return;
  // The font database's functions are thread-safe.
  state.begun = std::async(std::launch::async, [] { registerFiles({}); }).share();
}

bool DesignFonts::registered() {
  static std::once_flag once;
  std::call_once(once, [] {
    Ahead& state = ahead();
    std::optional<std::shared_future<void>> begun;
    {
      std::lock_guard lock(state.mutex);
      // Set under the same lock that registerAhead() takes, so a later call there cannot begin a
      // second registration.
      state.read = true;
      begun = state.begun;
    }
    // The wait runs on a copy of the future with the lock released, so registerAhead() is not held
    // up meanwhile. Other first callers block in call_once until this ends.
    if (begun)
      begun->wait();
    else
      registerFiles({});
  });
  return true;
}

QString DesignFonts::systemFamily() { return u"Inter"_s; }

// This family and the serif one are not among files(), so nothing here registers them.
QString DesignFonts::monospacedFamily() { return u"DejaVu Sans Mono"_s; }

QString DesignFonts::serifFamily() { return u"DejaVu Serif"_s; }

}  // namespace Corvane
