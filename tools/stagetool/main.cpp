// stagetool: the stages' picture work from the command line, offscreen, with no display.
//
//   stagetool cover PACKAGE OUT.jpg [--size N] [--number N] [--home DIR]
//   stagetool cutout PACKAGE PHOTO
//   stagetool clips PACKAGE [--home DIR] [--number N]   (ClipsCommand.cpp)
//   stagetool episode-video PACKAGE FOLDER [--home DIR] [--number N]   (EpisodeVideoCommand.cpp)
//   stagetool hostfiles PACKAGE [--home DIR] [--number N]   (HostFilesCommand.cpp)
//   stagetool said [--home DIR] QUERY
//
// "cover" draws the episode's chosen cover look (or its show's brand look when none is chosen)
// as the files for podcast hosts have it: square corners, the cover options' bar levels, the
// cut-out photo and background picture of the package, at N x N pixels (3000 by default), and
// writes it as JPEG at quality 0.88. The show is the current one of the library at DIR (the
// home folder's "Music/Corvane"), or else of the folder that holds the package. "--number"
// prints "EP N" on it.
//
// "cutout" cuts the photo's subjects out into the package's media folder and prints the new
// PNG's package-relative path; when nothing can be kept it prints why and exits with 1.
//
// "said" searches what was said in the home list of the library at DIR (else the user's own), as
// the home page does, and prints one hit a line: the package folder, a tab, the time of the hit,
// a tab, the quote (SaidCommand.cpp).
//
// Exit status 2 for a command line that cannot be used.
#include "Commands.hpp"
#include "CoverPhoto.hpp"
#include "CoverRender.hpp"
#include "Launch.hpp"
#include "PackageTexts.hpp"
#include "ShowCoverPainter.hpp"
#include "StudioSetup.hpp"

#include "VezuveVor/package/EpisodePackage.hpp"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>

#include <charconv>
#include <cstdio>
#include <iostream>

using namespace Corvane;

namespace stagetool {

int usage() {
  std::cerr << "usage: stagetool cover PACKAGE OUT.jpg [--size N] [--number N] [--home DIR]\n"
               "       stagetool cutout PACKAGE PHOTO\n"
               "       stagetool clips PACKAGE [--home DIR] [--number N]\n"
               "       stagetool episode-video PACKAGE FOLDER [--home DIR] [--number N]\n"
               "       stagetool hostfiles PACKAGE [--home DIR] [--number N]\n"
               "       stagetool said [--home DIR] QUERY\n";
  return 2;
}

std::optional<long long> number(const QString& text, long long least, long long most) {
  const QByteArray bytes = text.toUtf8();
  long long value = 0;
  const auto [end, error] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
  if (error != std::errc() || end != bytes.constData() + bytes.size() || value < least || value > most)
    return std::nullopt;
  return value;
}

QImage packageImage(const VezuveVor::EpisodePackage& package, const std::optional<std::string>& relative) {
  if (!relative) return {};
  const auto handle = package.locate(*relative);
  if (!handle) return {};
  return CoverPhoto::read(QString::fromStdString(handle->path().string()), 2400).value_or(QImage());
}

int cover(const QStringList& args) {
  if (args.size() < 2) return usage();
  int size = 3000;
  std::optional<long long> episodeNumber;
  QString home;
  for (qsizetype i = 2; i < args.size(); i += 2) {
    if (i + 1 >= args.size()) return usage();
    const QString& value = args[i + 1];
    if (args[i] == u"--size") {
      const auto n = number(value, 16, 8000);
      if (!n) return usage();
      size = int(*n);
    } else if (args[i] == u"--number") {
      episodeNumber = number(value, 0, 1'000'000'000);
      if (!episodeNumber) return usage();
    } else if (args[i] == u"--home") {
      home = value;
    } else {
      return usage();
    }
  }
  const VezuveVor::EpisodePackage package{std::filesystem::path(QFileInfo(args[0]).absoluteFilePath().toStdString())};
  const auto episode = package.read();
  if (!episode) {
    std::cerr << "stagetool: " << args[0].toStdString() << " holds no readable episode\n";
    return 1;
  }
  const QString library = home.isEmpty() ? QFileInfo(args[0]).absoluteDir().path()
                                         : Launch::parse({QStringLiteral("stagetool"), QStringLiteral("--home"), home}).episodes;
  StudioSetup setup(library, nullptr);
  const auto show = setup.show();
  const VezuveVor::CoverLook look =
      episode->packaging.cover.value_or(ShowCoverPainter::kit(show ? show->brand : Brand::standard()));

  ShowCoverPicture picture;
  const QString title = QString::fromStdString(episode->title);
  picture.title = title.trimmed().isEmpty() ? QString::fromUtf8(PackageTexts::untitled) : title;
  picture.show = show ? show->name : QString();
  if (episodeNumber) picture.number = QString::fromUtf8(PackageTexts::number).arg(*episodeNumber);
  picture.palette = QString::fromStdString(look.palette);
  picture.font = ShowCoverPainter::fontIndex(look.font);
  picture.photo = packageImage(package, episode->packaging.photo);
  picture.artwork = packageImage(package, look.artwork);
  picture.rounded = false;
  picture.bars.assign(CoverRender::bars.begin(), CoverRender::bars.end());

  const QImage image = ShowCoverPainter::render(picture, size);
  const auto bytes = CoverRender::jpeg(image, 0.88);
  QSaveFile out(args[1]);
  if (!bytes || !out.open(QIODevice::WriteOnly) || out.write(*bytes) != bytes->size() || !out.commit()) {
    std::cerr << "stagetool: the cover could not be written to " << args[1].toStdString() << '\n';
    return 1;
  }
  return 0;
}

int cutout(const QStringList& args) {
  if (args.size() != 2) return usage();
  const VezuveVor::EpisodePackage package{std::filesystem::path(QFileInfo(args[0]).absoluteFilePath().toStdString())};
  if (!QFileInfo(args[0]).isDir()) {
    std::cerr << "stagetool: " << args[0].toStdString() << " is no package folder\n";
    return 2;
  }
  const auto kept = CoverPhoto::cutOut(args[1], package);
  if (!kept) {
    switch (kept.error()) {
      case CoverPhoto::Failure::unreadable:
        std::cout << PackageTexts::unreadable << '\n';
        break;
      case CoverPhoto::Failure::nothingFound:
        std::cout << PackageTexts::nothingFound << '\n';
        break;
      case CoverPhoto::Failure::notKept:
        std::cout << PackageTexts::notKept << '\n';
        break;
    }
    return 1;
  }
  std::cout << *kept << '\n';
  return 0;
}

}  // namespace stagetool

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  if (args.isEmpty()) return stagetool::usage();
  const QString command = args.takeFirst();
  if (command == u"cover") return stagetool::cover(args);
  if (command == u"cutout") return stagetool::cutout(args);
  if (command == u"clips") return stagetool::clips(args);
  if (command == u"episode-video") return stagetool::episodeVideo(args);
  if (command == u"hostfiles") return stagetool::hostFiles(args);
  if (command == u"said") return stagetool::said(args);
  return stagetool::usage();
}
