// The library's scan of a folder of episode packages, as a program to time beside Python's
// json.load of the same documents (library-scan.sh):
//   bench-library-scan make FOLDER N   makes N packages of 40-minute episodes
//   bench-library-scan scan FOLDER     scans the folder on a thread of its own, as the window does
//   bench-library-scan work FOLDER     the scan's processor time alone (best of five) beside Python
//                                      reading the same documents in one process, and their ratio
#include "LibraryScan.hpp"

#include "VezuveVor/package/EpisodePackage.hpp"

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using namespace VezuveVor;

// Forty one-minute takes over two voices, with the cuts and marks an edit leaves.
Episode episode(int number) {
  Episode e = Episode::makeNew("Episode " + std::to_string(number), 1'700'000'000 + number * 86'400, 2);
  const std::int64_t minute = 60 * 48'000;
  for (int i = 0; i < 40; ++i) {
    const EntityID source = EntityID::make('s');
    e.sources.push_back({source, Source::Kind::recording, "takes/" + source.value + ".caf", 1, minute, "", {}});
    e.takes.push_back({EntityID::make('k'), source, e.tracks[static_cast<std::size_t>(i % 2)].id, i * minute, 0, minute,
                       std::nullopt});
  }
  for (int i = 0; i < 600; ++i) {
    e.cuts.push_back(Cut{i * 180'000 + 1'000, i * 180'000 + 9'000});
    e.marks.push_back(Mark{EntityID::make('m'), i % 2 ? Mark::Kind::marker : Mark::Kind::retake, i * 180'000 + 500});
  }
  e.packaging.notes = "What we talked about, and where to find it.";
  return e;
}

double cpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Python's processor time for json.load of every package's document, best of five.
double pythonSeconds(const std::string& folder) {
  const std::string script =
      "python3 -c 'import glob,json,sys,time\n"
      "paths=glob.glob(sys.argv[1]+\"/*.corvane/episode.json\")\n"
      "best=1e9\n"
      "for _ in range(5):\n"
      "  t=time.process_time()\n"
      "  for p in paths:\n"
      "    with open(p,\"rb\") as f: json.load(f)\n"
      "  best=min(best,time.process_time()-t)\n"
      "print(best)' '" +
      folder + "'";
  FILE* pipe = popen(script.c_str(), "r");
  if (pipe == nullptr) return 0;
  double seconds = 0;
  if (std::fscanf(pipe, "%lf", &seconds) != 1) seconds = 0;
  pclose(pipe);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "make" && argc == 4) {
    const std::filesystem::path folder = argv[2];
    const int count = std::atoi(argv[3]);
    for (int i = 0; i < count; ++i) {
      const Episode e = episode(i);
      if (!EpisodePackage::create(folder / (e.id.value + ".corvane"), e)) return 1;
    }
    return 0;
  }
  if (mode == "scan" && argc == 3) {
    const QString folder = QString::fromLocal8Bit(argv[2]);
    qsizetype rows = -1;
    std::thread scanning([&] {
      if (auto scanned = Corvane::scanLibrary(folder)) rows = scanned->size();
    });
    scanning.join();
    std::printf("%lld rows\n", static_cast<long long>(rows));
    return rows < 0 ? 1 : 0;
  }
  if (mode == "work" && argc == 3) {
    const QString folder = QString::fromLocal8Bit(argv[2]);
    double best = 1e9;
    qsizetype rows = -1;
    for (int i = 0; i < 5; ++i) {
      const double start = cpuSeconds();
      auto scanned = Corvane::scanLibrary(folder);
      best = std::min(best, cpuSeconds() - start);
      if (!scanned) return 1;
      rows = scanned->size();
    }
    const double python = pythonSeconds(argv[2]);
    std::printf("%lld rows: scan %.1f ms, python json.load %.1f ms, ratio %.2f\n", static_cast<long long>(rows),
                best * 1e3, python * 1e3, python > 0 ? best / python : 0.0);
    return 0;
  }
  std::fprintf(stderr, "usage: bench-library-scan make FOLDER N | scan FOLDER | work FOLDER\n");
  return 2;
}
