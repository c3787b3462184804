// A small mutation driver for LLVMFuzzerTestOneInput, for compilers without libFuzzer: it starts
// from the seed files, mutates them (byte flips, inserted JSON tokens, cuts, splices of two
// inputs) and runs each result, for a given number of seconds. Sanitizers report any fault.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

// Declares the fuzz target that the loop in main calls in this same process. Each round copies a
// random pool entry, applies one to eight edits, caps its length and runs it; some results join
// the pool, so later rounds can build on earlier edits. The loop ends at the deadline.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SECONDS SEED_FOLDER\n", argv[0]);
    return 2;
  }
  auto seconds = std::stoi(argv[1]);
  std::vector<std::string> pool;
  for (const auto& entry : std::filesystem::directory_iterator(argv[2])) {
    std::ifstream in(entry.path(), std::ios::binary);
    pool.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  if (pool.empty()) pool.emplace_back("{}");
  // The tokens aim at reader edges: escapes for NUL and a lone surrogate, integers one past the
  // 32-bit and 64-bit unsigned ranges, a number too large for a double, and bytes that are not
  // valid UTF-8 alone.
  const std::vector<std::string> tokens{"{",           "}",           "[",       "]",          ",",
                                        ":",           "\"",          "\\",      "\\u0000",    "\\ud800",
                                        "null",        "true",        "-1",      "4294967296", "18446744073709551616",
                                        "1e999",       "1.5",         "\n",      "\r\n",       "\"type\":\"turn\"",
                                        "\"params\":", "\"result\":", "\"id\":", "\xff",       "\xc3"};
  // The fixed seed gives the same sequence of random choices on each start with one build; the
  // deadline decides how far it gets.
  std::mt19937_64 random(12345);
  auto pick = [&](std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  std::uint64_t runs = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    std::string input = pool[pick(pool.size())];
    int edits = 1 + static_cast<int>(pick(8));
    for (int e = 0; e < edits; ++e) {
      switch (pick(5)) {
        case 0:
          if (!input.empty()) input[pick(input.size())] = static_cast<char>(pick(256));
          break;
        case 1:
          input.insert(pick(input.size() + 1), tokens[pick(tokens.size())]);
          break;
        case 2:
          if (!input.empty()) {
            auto at = pick(input.size());
            // The count may be zero and can reach the end: with 10 bytes and at = 7, pick(4) gives
            // 0 to 3.
            input.erase(at, pick(input.size() - at + 1));
          }
          break;
        case 3: {
          const auto& other = pool[pick(pool.size())];
          auto at = pick(other.size() + 1);
          input += other.substr(at);
        } break;
        case 4:
          // Up to 299 equal opening brackets in a row drive the parser into deep nesting.
          input.insert(pick(input.size() + 1), std::string(pick(300), "[{"[pick(2)]));
          break;
      }
    }
    if (input.size() > 65536) input.resize(65536);
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    // About one result in 16 is kept, whatever it did in the target, until the pool holds 4096
    // entries.
    if (pool.size() < 4096 && pick(16) == 0) pool.push_back(input);
    ++runs;
  }
  std::printf("ran %llu inputs in %d seconds without a fault\n", static_cast<unsigned long long>(runs), seconds);
  return 0;
}
