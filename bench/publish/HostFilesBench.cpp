// The release folder's two rewrites of the exported audio, timed in one process;
// host_files_compare.sh runs them beside cp and ffmpeg on the same files and prints the ratios.
//
//   HostFilesBench tag IN.mp3 OUT.mp3      IN copied to OUT, then the tag put in front of it
//                                          (the copy is not timed)
//   HostFilesBench describe IN.m4a OUT.m4a IN copied to OUT, then its metadata rewritten with
//                                          a 1400 x 1400 cover (the copy is not timed)
//
// Each prints "NAME MILLISECONDS", the best of several runs.
#include "HostFiles.hpp"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>

using namespace Corvane;
namespace fs = std::filesystem;

namespace {

template <class Work>
double best(int runs, const fs::path& in, const fs::path& out, Work work) {
  double fastest = std::numeric_limits<double>::max();
  for (int i = 0; i < runs; ++i) {
    fs::copy_file(in, out, fs::copy_options::overwrite_existing);
    QElapsedTimer timer;
    timer.start();
    if (!work()) return -1;
    fastest = std::min(fastest, timer.nsecsElapsed() / 1e6);
  }
  return fastest;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: HostFilesBench tag|describe IN OUT\n");
    return 2;
  }
  const std::string what = argv[1];
  const fs::path in = argv[2], out = argv[3];
  ClipRender::Look look;
  look.title = QStringLiteral("A very long goodbye to the old studio");
  look.show = QStringLiteral("The Night Shift");
  look.number = QStringLiteral("EP 12");
  const auto cover = HostFiles::cover(look, 1400);
  double ms = -1;
  if (what == "tag") {
    std::optional<std::vector<std::uint8_t>> bytes;
    if (cover) bytes.emplace(cover->begin(), cover->end());
    std::vector<VezuveVor::ID3Tag::Chapter> chapters;
    for (std::uint32_t i = 0; i < 12; ++i) chapters.push_back({"Chapter", i * 300'000, (i + 1) * 300'000});
    const VezuveVor::ID3Tag tag{look.title.toStdString(), look.show.toStdString(), 12, bytes, chapters};
    ms = best(5, in, out, [&] { return HostFiles::tag(out, tag).has_value(); });
  } else if (what == "describe") {
    ms = best(5, in, out, [&] { return HostFiles::describe(out, look, cover).has_value(); });
  } else {
    return 2;
  }
  if (ms < 0) return 1;
  std::printf("%s %.2f\n", what.c_str(), ms);
  return 0;
}
