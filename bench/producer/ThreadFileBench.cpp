// Encoding and decoding a 5,000-item Producer thread (messages, replies, change records, notes,
// rehearsals), compared with Python's json.dumps(sort_keys=True, compact) and json.loads on the
// same bytes. Goal: encoding within 20 ms, and no slower than Python either way. The counters
// are Python's processor time over ours.
#include <time.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "ProducerThread.hpp"

namespace {

using namespace Corvane;

// Counts processor time of the whole process, all its threads together. Time spent asleep is left
// out, and so is the work of a child process such as the Python run, so only the difference of two
// readings means anything.
double cpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The remainder of i by 5 picks the kind, giving 1,000 items of each: i = 7 leaves 2 and becomes a
// change whose last mark value is 48000 * 7 = 336000.
ProducerThread bigThread() {
  ProducerThread thread;
  thread.claude = "3f1c2a64-2b7e-4b8e-9a51-0c2d6f7e8a90";
  thread.claudeBegan = true;
  const std::string reply =
      "I took out the fillers in the first half and left the pauses where they carry the joke. "
      "The cold open now runs 42 seconds; see https://example.org/notes for the sources I read.";
  for (int i = 0; i < 5000; ++i) {
    ProducerItem::Kind kind;
    switch (i % 5) {
      case 0:
        kind = ProducerItem::Mine{"Take out the fillers in part " + std::to_string(i)};
        break;
      case 1:
        kind = ProducerItem::Reply{reply};
        break;
      case 2:
        kind = ProducerChange{ProducerChange::Marks{i, 2, 1, 0, 48000LL * i}, VezuveVor::UUID::random()};
        break;
      case 3:
        kind = ProducerNote(ProducerNote::Kind::failed, Brain::claudeCode);
        break;
      default:
        // The LL keeps the product in 64 bits: from i = 4474 on, 480000 * i is over 2147483647,
        // the most a 32-bit int holds.
        kind = ProducerRehearsal{"Cold open", i, 480000LL * i, 150, "um", 3};
    }
    thread.items.push_back(ProducerItem::make(std::move(kind)));
  }
  return thread;
}

// Built on the first call and then shared, so Encode and bytes() work on the same items.
const ProducerThread& thread() {
  static const ProducerThread made = bigThread();
  return made;
}

const std::string& bytes() {
  static const std::string encoded = thread().encode().value();
  return encoded;
}

// Returns the mean processor seconds of one call over 20 passes, timed inside the script so that
// starting Python and reading the file don't count. Any `what` other than "load" measures dumps. A
// failed run gives 0, which shows as a ratio of 0.
double python(const char* what) {
  const char* path = "/tmp/corvane-bench-thread.json";
  // The unnamed stream closes at the end of this statement, so the file is complete before Python
  // opens it.
  std::ofstream(path, std::ios::binary) << bytes();
  // The shell gets the script in single quotes, so the Python code itself may use only double
  // quotes.
  std::string script = std::string("python3 -c 'import json,time\nb=open(\"") + path +
                       "\",\"rb\").read()\nd=json.loads(b)\nn=20\nt=time.process_time()\nfor _ in range(n):\n" +
                       (std::string(what) == "load" ? "  json.loads(b)\n"
                                                    : "  json.dumps(d,sort_keys=True,separators=(\",\",\":\"))\n") +
                       "print((time.process_time()-t)/n)'";
  FILE* pipe = popen(script.c_str(), "r");
  if (pipe == nullptr) return 0;
  double seconds = 0;
  if (std::fscanf(pipe, "%lf", &seconds) != 1) seconds = 0;
  pclose(pipe);
  return seconds;
}

void Encode(benchmark::State& state) {
  const ProducerThread& t = thread();
  // Read after thread() has returned, so building the items isn't counted.
  const double start = cpuSeconds();
  std::int64_t runs = 0;
  for (auto _ : state) {
    auto encoded = t.encode();
    benchmark::DoNotOptimize(encoded);
    ++runs;
  }
  // Taken before bytes() and python() run below, which keeps their work out of our time.
  const double ours = (cpuSeconds() - start) / double(runs);
  state.counters["bytes"] = static_cast<double>(bytes().size());
  state.counters["ms"] = ours * 1000;
  state.counters["python_over_ours"] = python("dumps") / ours;
}
BENCHMARK(Encode)->Unit(benchmark::kMillisecond);

void Decode(benchmark::State& state) {
  // Fetched before the clock is read, since the first call may have to build and encode the whole
  // thread.
  const std::string& b = bytes();
  const double start = cpuSeconds();
  std::int64_t runs = 0;
  for (auto _ : state) {
    auto decoded = ProducerThread::decode(b);
    benchmark::DoNotOptimize(decoded);
    ++runs;
  }
  const double ours = (cpuSeconds() - start) / double(runs);
  state.counters["ms"] = ours * 1000;
  // Above 1 means ours is faster: 30 ms for Python against 15 ms here gives 2.
  state.counters["python_over_ours"] = python("load") / ours;
}
BENCHMARK(Decode)->Unit(benchmark::kMillisecond);

}  // namespace
