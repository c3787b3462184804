// The consent service's answer for one key with a document of 500 keys: from memory, and right
// after another process rewrote the defaults file (the answer then reloads and merges first),
// beside Python reading the same file and parsing it, and the document in it, with `json`.
//
//   build/bench/sdk/tandry-consent-bench [ROUNDS]
#include "Tandry/Consent/Consent.hpp"
#include "Tandry/Consent/DefaultsFile.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

using namespace Tandry;
using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
  std::string name = (std::filesystem::temp_directory_path() / "tandry-consent-bench-XXXXXX").string();
  const std::filesystem::path folder = ::mkdtemp(name.data());
  auto defaults = std::make_shared<DefaultsFile>(folder);
  const std::string key = "studio.tandry.consent.abc.example.i1";

  Kept kept;
  kept.install = "i1";
  for (int index = 0; index < 500; ++index)
    kept.choices["key_" + std::to_string(index)] = Entry{Stored::granted, "app", 1000 + index, "v1", std::nullopt, std::nullopt};
  defaults->setData(key, kept.encode());

  // The other process: made once, before the engine, it rewrites the file on each word from the
  // pipe and answers when done. (A child forked before every round would leave each of this
  // process's pages to be copied on its next write, which no real writer does.)
  int ask[2], told[2];
  if (::pipe(ask) != 0 || ::pipe(told) != 0) return 1;
  pid_t writer = ::fork();
  if (writer == 0) {
    ::close(ask[1]);
    ::close(told[0]);
    int round = 0;
    while (::read(ask[0], &round, sizeof round) == sizeof round) {
      Kept changed = kept;
      changed.choices["key_7"] = Entry{round % 2 ? Stored::granted : Stored::denied, "app", 5000 + round, "v1", std::nullopt, std::nullopt};
      const char done = DefaultsFile(folder).setData(key, changed.encode()) ? 1 : 0;
      if (::write(told[1], &done, 1) != 1) break;
    }
    ::_exit(0);
  }
  ::close(ask[0]);
  ::close(told[1]);
  auto rewrite = [&](int round) {
    char done = 0;
    return ::write(ask[1], &round, sizeof round) == sizeof round && ::read(told[0], &done, 1) == 1 && done == 1;
  };

  std::int64_t now = 1'700'000'000'000;
  ConsentEngine::Settings settings;
  settings.storage = std::make_shared<DefaultsConsentStorage>(defaults);
  settings.scope = "abc.example";
  settings.install = "i1";
  settings.sessionUser = [] { return std::optional<std::string>(); };
  settings.now = [&now] { return now; };
  ConsentEngine engine(std::move(settings));

  // From memory: the engine's answer as the service gives it between reloads.
  const int lookups = 1'000'000;
  int grantedCount = 0;
  auto start = Clock::now();
  for (int index = 0; index < lookups; ++index)
    grantedCount += engine.state("key_" + std::to_string(index % 500)) == ConsentState::granted;
  const double memory = seconds(Clock::now() - start) / lookups;

  // After another process's write: the reload and merge, then the answer.
  double reloads = 0;
  for (int round = 0; round < rounds; ++round) {
    if (!rewrite(round)) {
      std::fprintf(stderr, "the other process could not write\n");
      return 1;
    }
    now += 1000;
    auto began = Clock::now();
    engine.refresh();
    grantedCount += engine.state("key_7") == ConsentState::granted;
    reloads += seconds(Clock::now() - began);
    engine.takeTold();
  }
  reloads /= rounds;

  // Where a reload's time goes: the file read with its outer object and Base64, the document's
  // decoding, the merge, and the answers before and after compared.
  double reading = 0, decoding = 0, merging = 0, answering = 0;
  for (int round = 0; round < rounds; ++round) {
    auto began = Clock::now();
    auto bytes = defaults->data(key);
    auto read = Clock::now();
    auto stored = Kept::decode(*bytes);
    auto decoded = Clock::now();
    // Taken over, as the reload merges it, with the comparison against what was stored.
    bool same = false;
    auto merged = Kept::merge(std::move(*stored), engine.kept(), false, "device:i1", same);
    auto joined = Clock::now();
    auto before = engine.states();
    engine.tellChanges(before);
    grantedCount += same + static_cast<int>(merged.choices.size() % 2);
    answering += seconds(Clock::now() - joined);
    reading += seconds(read - began);
    decoding += seconds(decoded - read);
    merging += seconds(joined - decoded);
  }

  const std::string python =
      "python3 -c \"import json,base64,time,sys\n"
      "p=sys.argv[1]; k=sys.argv[2]; n=int(sys.argv[3]); t=time.perf_counter()\n"
      "for _ in range(n):\n"
      "  d=json.load(open(p)); doc=json.loads(base64.b64decode(d[k]))\n"
      "  s=doc['choices']['key_7']['state']\n"
      "print((time.perf_counter()-t)/n)\" " +
      (folder / DefaultsFile::fileName).string() + " " + key + " " + std::to_string(rounds);
  double reference = 0;
  if (FILE* pipe = ::popen(python.c_str(), "r")) {
    if (std::fscanf(pipe, "%lf", &reference) != 1) reference = 0;
    ::pclose(pipe);
  }

  std::printf("state from memory: %.1f ns per answer (goal under 1000 ns)\n", memory * 1e9);
  std::printf("state after another process's write: %.1f us (reload, merge, answer)\n", reloads * 1e6);
  std::printf("  of it: read %.1f us, decode %.1f us, merge %.1f us, answers compared %.1f us\n", reading / rounds * 1e6,
              decoding / rounds * 1e6, merging / rounds * 1e6, answering / rounds * 1e6);
  std::printf("python json read of the same file: %.1f us\n", reference * 1e6);
  if (reference > 0) std::printf("ratio reload / python: %.2f (goal at most 1)\n", reloads / reference);
  std::printf("(%d granted answers)\n", grantedCount);
  ::close(ask[1]);
  int status = 0;
  ::waitpid(writer, &status, 0);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return 0;
}
