// The consent service taking 1,000 choices in bursts of 50 while its sync sends them to the
// scripted test backend over loopback TLS (see consent_sync_compare.sh): the time of each `set` on
// the caller's thread against the 50 µs goal, and the choose requests sent against what batching
// allows (at most 50 choices a request; while a pass runs, later choices wait for one more pass,
// so a burst costs at most two requests and 1,000 choices at least 20). The choices are kept in the
// defaults file in a folder of its own, as a client without a keychain group keeps them.
//
//   build/bench/sdk/tandry-consent-sync-bench BASE CAFILE [BURSTS]
#include "Tandry/Consent/Consent.hpp"
#include "Tandry/Consent/DefaultsFile.hpp"
#include "Tandry/HTTP/HTTPTransport.hpp"
#include "Tandry/Runtime/Clock.hpp"
#include "Tandry/Runtime/SharedContext.hpp"
#include "Tandry/Secure/KeychainAccessible.hpp"
#include "Tandry/Secure/KeychainItem.hpp"
#include "Tandry/Secure/MemorySecureStore.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace Tandry;
using Clock = std::chrono::steady_clock;

namespace {

// Counts the calls that go through, by method and path.
struct Counting final : TandryTransport {
  std::shared_ptr<TandryTransport> inner;
  Locked<std::map<std::string, int>> calls;
  explicit Counting(std::shared_ptr<TandryTransport> through) : inner(std::move(through)) {}
  Runtime::Task<std::expected<TandryReply, TandryError>> send(const TandryCall& call) override {
    const std::string path = call.path().substr(0, call.path().find('?'));
    calls.withLock([&](auto& counted) { ++counted[call.method() + " " + path]; });
    co_return co_await inner->send(call);
  }
  int of(const std::string& what) {
    return calls.withLock([&](auto& counted) { return counted[what]; });
  }
};

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s BASE CAFILE [BURSTS]\n", argv[0]);
    return 2;
  }
  const int bursts = argc > 3 ? std::atoi(argv[3]) : 20;
  constexpr int perBurst = 50;
  std::string name = (std::filesystem::temp_directory_path() / "tandry-consent-sync-bench-XXXXXX").string();
  const std::filesystem::path folder = ::mkdtemp(name.data());

  auto session = HTTPSession::make({std::chrono::seconds(30), argv[2]});
  auto http = std::make_shared<HTTPTransport>(*URL::parse(argv[1]), Credentials::publishable("pk"), false, nullptr,
                                              [] { return std::map<std::string, std::string>{}; }, nullptr, nullptr,
                                              session);
  auto counting = std::make_shared<Counting>(http);
  auto item = std::make_shared<KeychainItem>("installation-id", KeychainPlace{}, "bench.installation",
                                             std::string(KeychainAccessible::afterFirstUnlockThisDeviceOnly),
                                             MacSigning::make("B.app", {}, "app"), std::make_shared<MemorySecureStore>());
  const auto executor = Runtime::sharedExecutor();

  Consent::Deps deps;
  deps.storage = std::make_shared<DefaultsConsentStorage>(std::make_shared<DefaultsFile>(folder));
  deps.scope = "localhost";
  deps.ref = "bench";
  deps.installation = std::make_shared<Installation>(std::move(item));
  deps.options = ConsentOptions{{}, std::nullopt, {}};
  deps.deviceTransport = counting;
  deps.userTransport = [counting](const std::string&) -> std::shared_ptr<TandryTransport> { return counting; };
  deps.sessionUser = [] { return std::optional<std::string>(); };
  deps.currentUser = []() -> Runtime::Task<std::optional<std::string>> { co_return std::nullopt; };
  deps.clock = ConsentClock::over(Runtime::systemClock(), executor);
  deps.executor = executor;
  auto consent = Consent::make(std::move(deps));
  auto queued = [&] { return consent->withEngine([](ConsentEngine& engine) { return engine.kept().unsent.size(); }); };
  auto waitSent = [&] {
    const auto end = Clock::now() + std::chrono::seconds(60);
    while (queued() > 0 && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return queued() == 0;
  };
  // The engine loaded and the first pass done before the clock starts.
  waitSent();

  std::vector<double> times;
  times.reserve(static_cast<std::size_t>(bursts * perBurst));
  bool drained = true;
  for (int burst = 0; burst < bursts; ++burst) {
    for (int index = 0; index < perBurst; ++index) {
      const std::string key = "custom.choice" + std::to_string(burst * perBurst + index);
      const auto began = Clock::now();
      auto done = consent->set(key, index % 3 ? ConsentState::granted : ConsentState::denied);
      times.push_back(micros(Clock::now() - began));
      if (!done) {
        std::fprintf(stderr, "set failed: %s\n", done.error().message.c_str());
        return 1;
      }
    }
    drained = waitSent() && drained;
  }

  std::vector<double> sorted = times;
  std::ranges::sort(sorted);
  double total = 0;
  for (double time : times) total += time;
  const double mean = total / static_cast<double>(times.size());
  const int choices = bursts * perBurst;
  const int puts = counting->of("PUT /auth/consents");
  std::printf("%d choices in bursts of %d, the defaults file in %s\n", choices, perBurst, folder.c_str());
  std::printf("set on the caller's thread: mean %.1f us, median %.1f us, p95 %.1f us, max %.1f us\n", mean,
              sorted[sorted.size() / 2], sorted[sorted.size() * 95 / 100], sorted.back());
  std::printf("ratio mean / 50 us goal: %.2f (goal under 1)\n", mean / 50.0);
  std::printf("choose requests: %d (batching allows %d to %d); reads %d; every choice sent: %s\n", puts,
              (choices + 49) / 50, 2 * bursts, counting->of("GET /auth/consents"), drained ? "yes" : "no");
  consent.reset();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return 0;
}
