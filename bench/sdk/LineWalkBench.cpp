// A batch made and walked line by line, as a stream makes it and a reader of events walks it,
// beside a memchr begun at each line (what the walk was before): 64 KiB (a stream's read) of event
// lines of 71 bytes, and of lines of 1 KiB and 64 KiB, bytes per second for each.
#include "Tandry/Call/TandryLineBatch.hpp"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

std::string linesOf(std::size_t length) {
  const std::string line = length == 71 ? "data: 0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef\n"
                                        : std::string(length - 1, 'x') + '\n';
  std::string text;
  while (text.size() < 64 * 1024) text += line;
  return text;
}

// The batch made (its line feeds marked and its text checked for ASCII, as the stream makes each
// batch) and walked. Its text is copied in first, into a text that goes round through a pool as
// the stream's do; BM_CopyAlone is that copy by itself, to take away.
void BM_BatchWalk(benchmark::State& state) {
  const std::string text = linesOf(static_cast<std::size_t>(state.range(0)));
  auto pool = std::make_shared<Tandry::TandryTextPool>();
  for (auto _ : state) {
    std::string copy = pool->take();
    copy.assign(text);
    const Tandry::TandryLineBatch batch(std::move(copy), pool);
    std::size_t bytes = 0;
    for (std::string_view line : batch) bytes += line.size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_BatchWalk)->Arg(71)->Arg(1024)->Arg(65536);

void BM_CopyAlone(benchmark::State& state) {
  const std::string text = linesOf(static_cast<std::size_t>(state.range(0)));
  auto pool = std::make_shared<Tandry::TandryTextPool>();
  for (auto _ : state) {
    std::string copy = pool->take();
    copy.assign(text);
    benchmark::DoNotOptimize(copy.data());
    pool->give(std::move(copy));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
// For each length: how fast the copy goes depends on where the two texts lie (a copy whose target
// lies a few bytes further into its page than its source runs many times slower on some
// processors), and that differs with the texts' sizes.
BENCHMARK(BM_CopyAlone)->Arg(71)->Arg(1024)->Arg(65536);

void BM_MemchrEachLine(benchmark::State& state) {
  const std::string text = linesOf(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::size_t bytes = 0;
    const char* at = text.data();
    const char* end = at + text.size();
    while (at < end) {
      const auto* feed = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
      const char* stop = feed ? feed + 1 : end;
      bytes += static_cast<std::size_t>(stop - at);
      at = stop;
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_MemchrEachLine)->Arg(71)->Arg(1024)->Arg(65536);

}  // namespace
