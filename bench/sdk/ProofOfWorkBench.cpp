// Proof-of-work solving on one core. Compare hashes per second with
// `openssl speed -evp sha256 -bytes 16` (the solver hashes a short prefix and a nonce).
#include "Tandry/Proof/ProofOfWork.hpp"

#include <benchmark/benchmark.h>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>

namespace {

// Solutions of difficulty 16 for changing prefixes: the nonce of each solution plus one is the
// number of hashes that solving took.
void BM_HashesPerSecond(benchmark::State& state) {
  std::int64_t hashes = 0;
  int round = 0;
  for (auto _ : state) {
    Tandry::ProofOfWork::Challenge challenge{"bench", "tandry:hash:" + std::to_string(round++), 16};
    boost::asio::io_context context;
    std::expected<std::map<std::string, std::string>, Tandry::TandryError> result;
    boost::asio::co_spawn(
        context, [&]() -> Tandry::Runtime::Task<void> { result = co_await Tandry::ProofOfWork::solve(challenge, 1e9); },
        boost::asio::detached);
    context.run();
    if (result) hashes += std::stoll(result->at("X-PoW-Nonce")) + 1;
  }
  state.counters["hashes/s"] = benchmark::Counter(static_cast<double>(hashes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HashesPerSecond)->Unit(benchmark::kMillisecond);

void BM_SolveDifficulty20(benchmark::State& state) {
  int round = 0;
  for (auto _ : state) {
    Tandry::ProofOfWork::Challenge challenge{"bench", "tandry:round:" + std::to_string(round++), 20};
    boost::asio::io_context context;
    boost::asio::co_spawn(
        context, [&]() -> Tandry::Runtime::Task<void> { co_await Tandry::ProofOfWork::solve(challenge, 120); },
        boost::asio::detached);
    context.run();
  }
}
BENCHMARK(BM_SolveDifficulty20)->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace
