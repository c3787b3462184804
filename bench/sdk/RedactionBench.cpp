// The debug console's redaction of 1 MB bodies (JSON, UTF-8 text, other bytes) in MB/s, and for
// JSON nlohmann's parse and dump alone as the floor of its walk. redaction_compare.sh prints it
// beside the Python port of the same rules.
// Usage: tandry-redaction-bench CORPUS_DIR ROUNDS
#include "Tandry/Console/Redaction.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

template <class F>
double megabytesPerSecond(std::size_t size, int rounds, F work) {
  auto start = std::chrono::steady_clock::now();
  std::size_t kept = 0;
  for (int round = 0; round < rounds; ++round) kept += work().size();
  std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  if (kept == 0) std::puts("nothing came back");
  return static_cast<double>(size) * rounds / seconds.count() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s CORPUS_DIR ROUNDS\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const int rounds = std::stoi(argv[2]);
  for (const char* name : {"json", "text", "bytes"}) {
    auto body = readFile(folder + "/" + name + ".body");
    std::printf("tandry %s %.1f MB/s\n", name,
                megabytesPerSecond(body.size(), rounds, [&] { return Tandry::redactedBody(body); }));
  }
  auto json = readFile(folder + "/json.body");
  std::printf("nlohmann parse+dump json %.1f MB/s\n",
              megabytesPerSecond(json.size(), rounds, [&] { return nlohmann::json::parse(json).dump(); }));
  return 0;
}
