// The search tool against ripgrep (rg --no-require-git --hidden -j1) on a generated tree of
// 100,000 files with ignore files: the same matches, and the time of each in this process.
#include "tools/search/Search.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const std::string pattern = "needle_[0-9]+x";

struct Tree {
  fs::path root;
  Tree() {
    std::string base = (fs::temp_directory_path() / "ostrel-bench-XXXXXX").string();
    root = ::mkdtemp(base.data());
    std::uint32_t state = 1;
    auto next = [&] {
      state = state * 1664525u + 1013904223u;
      return state >> 8;
    };
    int files = 0;
    // 1 + 10 + 100 + 1000 folders, 90 files each: 100,010 files.
    std::vector<fs::path> level = {root};
    for (int depth = 0; depth < 4; ++depth) {
      std::vector<fs::path> deeper;
      for (const auto& folder : level) {
        fs::create_directories(folder);
        if (next() % 4 == 0) std::ofstream(folder / ".gitignore") << "*.log\nbuild/\n!keep.log\n";
        if (next() % 16 == 0) std::ofstream(folder / ".ignore") << "*.tmp\n";
        for (int f = 0; f < 90; ++f, ++files) {
          static const char* extensions[] = {".cpp", ".hpp", ".txt", ".md", ".log", ".tmp", ".py", ".json"};
          std::ofstream out(folder / ("file" + std::to_string(f) + extensions[next() % 8]));
          int lines = 5 + static_cast<int>(next() % 20);
          for (int l = 0; l < lines; ++l) {
            if (next() % 12000 == 0)
              out << "a needle_" << next() % 1000 << "x in the hay\n";
            else
              out << "some ordinary text of a line, number " << next() % 100000 << "\n";
          }
        }
        if (depth < 3)
          for (int k = 0; k < 10; ++k) deeper.push_back(folder / (k == 9 ? "build" : "d" + std::to_string(k)));
      }
      level = std::move(deeper);
    }
    (void)files;
  }
  ~Tree() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

Tree& tree() {
  static Tree t;
  return t;
}

std::set<std::string> keys(const std::string& text, const std::string& separator) {
  std::set<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    auto first = line.find(':');
    auto second = first == std::string::npos ? first : line.find(separator, first + 1);
    if (second != std::string::npos) out.insert(line.substr(0, second));
  }
  return out;
}

std::string ripgrep() {
  std::string command = "cd '" + tree().root.string() +
                        "' && HOME=/nonexistent XDG_CONFIG_HOME=/nonexistent rg --no-config --no-require-git --hidden "
                        "-j1 -n --no-heading --color never '" +
                        pattern + "'";
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

std::string ours() {
  return ostrel::search::run(tree().root, nlohmann::json{{"pattern", pattern}}, ostrel::search::Settings{}).text;
}

void BM_OstrelSearch(benchmark::State& state) {
  auto mine = keys(ours(), ": ");
  auto theirs = keys(ripgrep(), ":");
  if (mine != theirs || mine.empty()) {
    state.SkipWithError("the search and ripgrep found different matches");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(ours());
  state.counters["matches"] = static_cast<double>(mine.size());
}

void BM_Ripgrep(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ripgrep());
}

// Both in one run, alternating, so the ratio sees the same cache and machine load.
void BM_SearchOverRipgrepRatio(benchmark::State& state) {
  double oursSeconds = 0, theirsSeconds = 0;
  for (auto _ : state) {
    auto a = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(ours());
    auto b = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(ripgrep());
    auto c = std::chrono::steady_clock::now();
    oursSeconds += std::chrono::duration<double>(b - a).count();
    theirsSeconds += std::chrono::duration<double>(c - b).count();
  }
  state.counters["ratio"] = oursSeconds / theirsSeconds;
}

BENCHMARK(BM_OstrelSearch)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Ripgrep)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SearchOverRipgrepRatio)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
