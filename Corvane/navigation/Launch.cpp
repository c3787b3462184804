#include "Launch.hpp"

#include "NavigationTexts.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Corvane {

namespace {

// A number that is finite and above zero, or none.
std::optional<double> positive(const QString& text) {
  bool ok = false;
  const double value = text.toDouble(&ok);
  if (!ok || !std::isfinite(value) || value <= 0) return std::nullopt;
  return value;
}

// A number that is finite and not below zero, or none.
std::optional<double> notNegative(const QString& text) {
  bool ok = false;
  const double value = text.toDouble(&ok);
  if (!ok || !std::isfinite(value) || value < 0) return std::nullopt;
  return value;
}

QString folder(QStandardPaths::StandardLocation location, const QString& name = u"Corvane"_s) {
  return QDir(QStandardPaths::writableLocation(location)).filePath(name);
}

// The same package as its parent folder's listing names it, so that the name is spelled as on
// disk; the path unchanged when the folder cannot be read or holds no such entry.
QString listed(const QString& path) {
  const QFileInfo info(path);
  const QString name = info.fileName().normalized(QString::NormalizationForm_C);
  const QDir parent = info.absoluteDir();
  const QStringList entries =
      parent.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
  for (const QString& entry : entries)
    if (entry.normalized(QString::NormalizationForm_C) == name) return parent.filePath(entry);
  return path;
}

}  // namespace

QSize Launch::windowSize() const { return window ? window->toSize() : QSize(1512, 982); }

Route Launch::firstRoute() const { return open ? Route::episode(*open, stage) : Route::to(Route::Kind::home); }

Launch Launch::parse(const QStringList& arguments) {
  Launch launch;
  auto reject = [&](const QString& option, const QString& value) {
    launch.ignored << NavigationTexts::ignoredOption.arg(option, value);
  };
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& word = arguments[i];
    if (word == u"--exercise"_s) {
      launch.exercise = true;
      continue;
    }
    if (word == u"--test-episode"_s) {
      launch.testEpisode = true;
      continue;
    }
    if (word == u"--drive"_s) {
      launch.drive = true;
      continue;
    }
    static const QStringList valued{u"--home"_s,       u"--open"_s,   u"--stage"_s,
                                    u"--appearance"_s, u"--window"_s, u"--soak"_s};
    if (!valued.contains(word)) continue;
    if (i + 1 >= arguments.size()) break;  // an option at the end takes nothing and does nothing
    const QString& value = arguments[++i];
    if (word == u"--home"_s) {
      launch.home = QDir::cleanPath(QDir::current().absoluteFilePath(value));
    } else if (word == u"--open"_s) {
      launch.open = listed(QDir::cleanPath(QDir::current().absoluteFilePath(value)));
    } else if (word == u"--stage"_s) {
      if (const auto stage = stageNamed(value); stage && *stage != EpisodeStage::edit) launch.stage = *stage;
    } else if (word == u"--appearance"_s) {
      if (value == u"light"_s || value == u"dark"_s) launch.appearance = value;
    } else if (word == u"--window"_s) {
      QList<double> numbers;
      bool unusable = false;
      for (const QString& part : value.split(u'x', Qt::SkipEmptyParts)) {
        bool ok = false;
        part.toDouble(&ok);
        if (!ok) continue;  // parts that are not numbers are dropped
        if (const auto number = positive(part))
          numbers << *number;
        else
          unusable = true;
      }
      if (unusable)
        reject(word, value);
      else if (numbers.size() == 2)
        launch.window = QSizeF(numbers[0], numbers[1]);
    } else if (word == u"--soak"_s) {
      bool ok = false;
      value.toDouble(&ok);
      if (!ok)
        launch.soak = std::nullopt;
      else if (const auto seconds = notNegative(value))
        launch.soak = seconds;
      else
        reject(word, value);
    }
  }
  if (launch.home) {
    const QDir home(*launch.home);
    launch.episodes = home.filePath(u"Music/Corvane"_s);
    launch.movies = home.filePath(u"Movies/Corvane"_s);
    launch.support = home.filePath(u".local/share/corvane"_s);
    launch.caches = home.filePath(u".cache/corvane"_s);
  } else {
    launch.episodes = folder(QStandardPaths::MusicLocation);
    launch.movies = folder(QStandardPaths::MoviesLocation);
    // Named as the program, where the speech models lie too, as the settings' folder and the cache.
    launch.support = folder(QStandardPaths::GenericDataLocation, u"corvane"_s);
    launch.caches = folder(QStandardPaths::GenericCacheLocation, u"corvane"_s);
  }
  return launch;
}

const Launch& Launch::current() {
  static const Launch launch = parse(QCoreApplication::arguments());
  return launch;
}

std::optional<QString> Launch::dataHome() const {
  if (!home) return std::nullopt;
  return QFileInfo(support).path();
}

}  // namespace Corvane
