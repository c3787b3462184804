#include "Tandry/Runtime/Actor.hpp"
#include "Tandry/Runtime/AsyncStream.hpp"
#include "Tandry/Runtime/RunOn.hpp"
#include "Tandry/Runtime/ScaledClock.hpp"
#include "Tandry/Runtime/SeededRandom.hpp"
#include "Tandry/Runtime/SystemLibrary.hpp"
#include "Tandry/Call/TandryError.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_future.hpp>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <future>
#include <regex>
#include <thread>

using namespace Tandry;
using namespace Tandry::Runtime;
using namespace std::chrono_literals;

namespace {

// Runs the work on a fresh I/O context until everything started has finished.
template <class F>
void runUntilDone(F work) {
  boost::asio::io_context context;
  std::exception_ptr failure;
  boost::asio::co_spawn(context, std::move(work), [&](std::exception_ptr e) { failure = e; });
  context.run();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

TEST(Runtime, AnActorRunsASecondOperationWhileTheFirstWaits) {
  // The first operation waits until the second has run, so the order holds however busy the
  // machine is; an actor that ran one operation to its end before the next would leave the first
  // waiting out its bound instead.
  std::vector<std::string> steps;
  runUntilDone([&]() -> Task<void> {
    auto executor = co_await boost::asio::this_coro::executor;
    Actor actor(executor);
    boost::asio::steady_timer opened(executor, 30s);
    boost::asio::steady_timer finished(executor, 30s);
    int state = 0;
    auto first = [&]() -> Task<int> {
      state = 1;
      steps.push_back("first takes state");
      co_await opened.async_wait(boost::asio::as_tuple(boost::asio::use_awaitable));
      // Look again after the wait: the second operation ran meanwhile.
      steps.push_back("first looks again");
      co_return state;
    };
    auto second = [&]() -> Task<void> {
      state = 2;
      steps.push_back("second runs");
      opened.cancel();
      co_return;
    };
    int seen = 0;
    boost::asio::co_spawn(
        executor, [&]() -> Task<void> { seen = co_await actor.run(first); },
        [&](std::exception_ptr) { finished.cancel(); });
    while (state == 0) co_await boost::asio::post(executor, boost::asio::use_awaitable);
    co_await actor.run(second);
    co_await finished.async_wait(boost::asio::as_tuple(boost::asio::use_awaitable));
    EXPECT_EQ(seen, 2);
  });
  EXPECT_EQ(steps, (std::vector<std::string>{"first takes state", "second runs", "first looks again"}));
}

TEST(Runtime, CancellingASleepingTaskThrowsCancelledNotATandryError) {
  boost::asio::io_context context;
  std::exception_ptr failure;
  bool finished = false;
  auto task = spawn(
      context.get_executor(), []() -> Task<void> { co_await systemClock()->sleep(1h); },
      [&](std::exception_ptr e) {
        failure = e;
        finished = true;
      });
  std::thread canceller([&] {
    std::this_thread::sleep_for(20ms);
    task.cancel();
  });
  auto started = std::chrono::steady_clock::now();
  context.run();
  canceller.join();
  ASSERT_TRUE(finished);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
  ASSERT_TRUE(failure);
  try {
    std::rethrow_exception(failure);
  } catch (const Cancelled&) {
    SUCCEED();
  } catch (...) {
    FAIL() << "not a cancellation";
  }
}

TEST(Runtime, ScaledClockShortensWaitsAndAdvancesReadings) {
  ScaledClock clock(1000, Date{100});
  auto realStart = std::chrono::steady_clock::now();
  auto start = clock.now();
  runUntilDone([&]() -> Task<void> { co_await clock.sleep(5s); });
  EXPECT_LT(std::chrono::steady_clock::now() - realStart, 2s);
  EXPECT_GE(clock.now() - start, 5s);
  EXPECT_GE(clock.wallNow().secondsSince1970, 105);
}

TEST(AsyncStream, BuffersWithoutLimitAndEndsWithTheProducersFailure) {
  auto [stream, continuation] = AsyncStream<int>::make();
  for (int i = 0; i < 10000; ++i) ASSERT_TRUE(continuation.yield(i));
  continuation.finish(std::make_exception_ptr(TandryError{"op", 0, "network_error", "lost", {}, {}, {}}));
  EXPECT_FALSE(continuation.yield(1)) << "nothing is added after the end";
  int count = 0;
  std::string code;
  runUntilDone([&, &stream = stream]() -> Task<void> {
    try {
      while (auto element = co_await stream.next()) {
        EXPECT_EQ(*element, count);
        ++count;
      }
    } catch (const TandryError& error) {
      code = error.code;
    }
    EXPECT_FALSE(co_await stream.next()) << "the failure is thrown once, then the stream is over";
  });
  EXPECT_EQ(count, 10000);
  EXPECT_EQ(code, "network_error");
}

TEST(AsyncStream, KeepingTheNewestDropsOlderUnreadElementsAndKeepsTheEnd) {
  struct Case {
    std::size_t keep;
    std::vector<int> yielded;
    std::vector<int> read;
  };
  const std::vector<Case> cases{
      {1, {1, 2, 3}, {3}}, {2, {1, 2, 3, 4}, {3, 4}}, {1, {7}, {7}}, {0, {1, 2}, {2}},  // a count below one keeps one
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keep);
    auto [stream, continuation] = AsyncStream<int>::make(StreamBuffering::keepingNewest(c.keep));
    for (std::size_t i = 0; i + 1 < c.yielded.size(); ++i) continuation.yield(c.yielded[i]);
    continuation.yieldAll({c.yielded.back()});
    continuation.finish();
    std::vector<int> read;
    runUntilDone([&, &stream = stream]() -> Task<void> {
      while (auto element = co_await stream.next()) read.push_back(*element);
    });
    EXPECT_EQ(read, c.read);
  }

  // A reader that keeps up gets every element; one waiting is woken by the newest.
  auto [stream, continuation] = AsyncStream<int>::make(StreamBuffering::keepingNewest(1));
  std::vector<int> read;
  runUntilDone([&, &stream = stream, continuation = continuation]() -> Task<void> {
    for (int i = 0; i < 3; ++i) {
      continuation.yield(i);
      read.push_back(*co_await stream.next());
    }
  });
  EXPECT_EQ(read, (std::vector<int>{0, 1, 2}));
}

TEST(AsyncStream, ElementsFromAnotherThreadWakeTheReader) {
  auto [stream, continuation] = AsyncStream<std::string>::make();
  std::thread producer([continuation = continuation] {
    for (int i = 0; i < 100; ++i) {
      continuation.yield(std::to_string(i));
      if (i % 10 == 0) std::this_thread::sleep_for(1ms);
    }
    continuation.finish();
  });
  std::vector<std::string> read;
  runUntilDone([&, &stream = stream]() -> Task<void> {
    while (auto element = co_await stream.next()) read.push_back(*element);
  });
  producer.join();
  ASSERT_EQ(read.size(), 100u);
  EXPECT_EQ(read.back(), "99");
}

TEST(AsyncStream, TheTerminationHookRunsOnceWhenTheConsumerDropsTheStream) {
  int hooks = 0;
  {
    auto [stream, continuation] = AsyncStream<int>::make();
    continuation.onTermination([&] { ++hooks; });
    continuation.yield(1);
    EXPECT_EQ(hooks, 0);
  }
  EXPECT_EQ(hooks, 1);

  auto [stream, continuation] = AsyncStream<int>::make();
  continuation.onTermination([&] { ++hooks; });
  continuation.finish();
  EXPECT_EQ(hooks, 2);
  { auto dropped = std::move(stream); }
  EXPECT_EQ(hooks, 2);
}

TEST(AsyncStream, CancellingAWaitingReaderThrowsCancelled) {
  boost::asio::io_context context;
  auto [stream, continuation] = AsyncStream<int>::make();
  bool cancelled = false;
  auto task = spawn(context.get_executor(), [&, &stream = stream]() -> Task<void> {
    try {
      co_await stream.next();
    } catch (const Cancelled&) {
      cancelled = true;
    }
  });
  boost::asio::steady_timer timer(context, 20ms);
  timer.async_wait([&](auto) { task.cancel(); });
  context.run();
  EXPECT_TRUE(cancelled);
  EXPECT_TRUE(continuation.yield(5)) << "the stream itself stays open";
}

// A reader (or a producer waiting for room) whose I/O context is destroyed while it waits: its wait
// goes with the context, as the context's own operations do, and the other end's later elements,
// reads and end touch neither the context nor the waiting coroutine's frame.
TEST(AsyncStream, AWaitersContextDestroyedWhileItWaitsIsNeverTouchedAgain) {
  for (const bool reader : {true, false}) {
    auto [stream, continuation] = AsyncStream<int>::make();
    if (!reader) continuation.yield(1);
    std::atomic<bool> waiting = false, resumed = false;
    {
      boost::asio::io_context context;
      if (reader)
        spawn(context.get_executor(), [&, stream = std::move(stream)]() mutable -> Task<void> {
          waiting = true;
          co_await stream.next();
          resumed = true;
        });
      else
        spawn(context.get_executor(), [&, continuation = continuation]() -> Task<void> {
          waiting = true;
          co_await continuation.room(1);
          resumed = true;
        });
      while (!waiting) context.run_one_for(10ms);
      context.poll();
    }
    if (reader) {
      // The reader's frame went with the context, and the stream it held with it.
      EXPECT_TRUE(continuation.isTerminated());
      EXPECT_FALSE(continuation.yield(2));
      continuation.finish();
    } else {
      std::optional<int> read;
      runUntilDone([&, &stream = stream]() -> Task<void> { read = co_await stream.next(); });
      EXPECT_EQ(read, std::optional<int>(1));
    }
    EXPECT_FALSE(resumed) << (reader ? "reader" : "producer");
  }
}

// A producer that can wait keeps at most the given number unread: it goes on only once the reader
// has taken one, and stops when the stream ends or its task is cancelled while it waits.
TEST(AsyncStream, AProducerWaitingForRoomGoesOnOnceTheReaderTakesOne) {
  {
    auto [stream, continuation] = AsyncStream<int>::make();
    std::vector<std::string> steps;
    runUntilDone([&, &stream = stream, continuation = continuation]() -> Task<void> {
      auto executor = co_await boost::asio::this_coro::executor;
      boost::asio::co_spawn(executor, [&, continuation]() -> Task<void> {
        for (int i = 1; i <= 4; ++i) {
          auto room = continuation.room(2);
          EXPECT_TRUE(co_await std::move(room));
          steps.push_back("yields " + std::to_string(i));
          continuation.yield(i);
        }
        continuation.finish();
      }, boost::asio::detached);
      // The producer runs first and fills the room.
      co_await boost::asio::post(executor, boost::asio::use_awaitable);
      steps.push_back("reads");
      while (auto element = co_await stream.next()) steps.push_back("read " + std::to_string(*element));
    });
    const std::vector<std::string> expected{"yields 1", "yields 2", "reads", "read 1", "read 2",
                                            "yields 3", "yields 4", "read 3", "read 4"};
    EXPECT_EQ(steps, expected);
  }

  for (const bool cancelled : {false, true}) {
    SCOPED_TRACE(cancelled ? "the producer's task is cancelled" : "the reader drops the stream");
    boost::asio::io_context context;
    auto made = AsyncStream<int>::make();
    std::optional<AsyncStream<int>> stream(std::move(made.first));
    auto continuation = made.second;
    std::string ended;
    auto task = spawn(context.get_executor(), [&]() -> Task<void> {
      continuation.yield(1);
      try {
        auto room = continuation.room(1);
        ended = co_await std::move(room) ? "room" : "no room";
      } catch (const Cancelled&) {
        ended = "cancelled";
      }
    });
    boost::asio::post(context, [&] {
      if (cancelled)
        task.cancel();
      else
        stream.reset();
    });
    context.run();
    EXPECT_EQ(ended, cancelled ? "cancelled" : "no room");
  }
}

// A handed-over element is read, on the reader's own thread, before the producer goes on; yielded,
// once the executor comes to the reader. A reader that drops the stream while it reads one leaves
// the producer to find it ended.
TEST(AsyncStream, AHandedOverElementIsReadBeforeTheProducerGoesOn) {
  for (const bool handOver : {false, true}) {
    SCOPED_TRACE(handOver ? "handed over" : "yielded");
    boost::asio::io_context context;
    auto made = AsyncStream<int>::make();
    std::optional<AsyncStream<int>> stream(std::move(made.first));
    auto continuation = made.second;
    int hooks = 0;
    continuation.onTermination([&] { ++hooks; });
    std::vector<std::string> steps;
    boost::asio::co_spawn(context, [&]() -> Task<void> {
      while (auto element = co_await stream->next()) {
        steps.push_back("read " + std::to_string(*element));
        // The reader lets go of the stream and reads no more from it.
        if (*element == 2) {
          stream.reset();
          break;
        }
      }
    }, boost::asio::detached);
    boost::asio::co_spawn(context, [&]() -> Task<void> {
      // The reader waits first.
      co_await boost::asio::post(context, boost::asio::use_awaitable);
      for (int i = 1; i <= 3; ++i) {
        const bool taken = handOver ? continuation.handOver(i) : continuation.yield(i);
        steps.push_back((taken ? "gave " : "refused ") + std::to_string(i));
        co_await boost::asio::post(context, boost::asio::use_awaitable);
      }
    }, boost::asio::detached);
    context.run();
    const std::vector<std::string> expected =
        handOver ? std::vector<std::string>{"read 1", "gave 1", "read 2", "gave 2", "refused 3"}
                 : std::vector<std::string>{"gave 1", "read 1", "gave 2", "read 2", "refused 3"};
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(hooks, 1);
  }

  // From a thread that does not run the reader's executor, the reader still runs on its own.
  boost::asio::io_context context;
  auto [stream, continuation] = AsyncStream<int>::make();
  std::thread::id readOn;
  auto reader = std::async(std::launch::async, [&, &stream = stream] {
    boost::asio::co_spawn(context, [&]() -> Task<void> {
      while (co_await stream.next()) readOn = std::this_thread::get_id();
    }, boost::asio::detached);
    context.run();
    return std::this_thread::get_id();
  });
  std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(continuation.handOver(1));
  continuation.finish();
  EXPECT_EQ(reader.get(), readOn);
  EXPECT_NE(readOn, std::this_thread::get_id());
}

namespace {

// An I/O context run by a thread of its own, for work that runs apart from its caller.
struct Worker {
  boost::asio::io_context context;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> keep = boost::asio::make_work_guard(context);
  std::thread thread{[this] { context.run(); }};
  Strand strand = boost::asio::make_strand(Executor(context.get_executor()));
  ~Worker() {
    keep.reset();
    thread.join();
  }
};

// A result that has no empty state.
struct Made {
  explicit Made(int n) : n(n) {}
  int n;
};

}  // namespace

TEST(RunOn, WorkRunsOnItsStrandAndItsResultOrFailureComesBackWhereTheCallerRuns) {
  Worker worker;
  const auto callerThread = std::this_thread::get_id();
  std::thread::id workThread, resumedOn;
  runUntilDone([&]() -> Task<void> {
    auto made = co_await runOn(worker.strand, [&]() -> Task<Made> {
      workThread = std::this_thread::get_id();
      co_return Made(7);
    });
    resumedOn = std::this_thread::get_id();
    EXPECT_EQ(made.n, 7);
    co_await runOn(worker.strand, []() -> Task<void> { co_return; });
    EXPECT_THROW(co_await runOn(worker.strand,
                                []() -> Task<int> {
                                  throw std::runtime_error("refused");
                                  co_return 0;
                                }),
                 std::runtime_error);
  });
  EXPECT_EQ(workThread, worker.thread.get_id());
  EXPECT_EQ(resumedOn, callerThread);
}

TEST(RunOn, ACancelledCallerCancelsTheWorkAndWaitsForItsEnd) {
  Worker worker;
  boost::asio::io_context context;
  std::atomic<bool> workEnded = false;
  bool endedFirst = false, cancelled = false;
  auto task = spawn(context.get_executor(), [&]() -> Task<void> {
    try {
      co_await runOn(worker.strand, [&]() -> Task<void> {
        struct Ends {
          std::atomic<bool>& flag;
          ~Ends() { flag = true; }
        } ends{workEnded};
        co_await systemClock()->sleep(1h);
      });
    } catch (const Cancelled&) {
      cancelled = true;
      endedFirst = workEnded;
    }
  });
  boost::asio::steady_timer timer(context, 20ms);
  timer.async_wait([&](auto) { task.cancel(); });
  context.run();
  EXPECT_TRUE(cancelled);
  EXPECT_TRUE(endedFirst) << "the caller went on before the work it waited for had ended";
}

// Cancellations that land as the work ends, on two threads: each caller hears either the result
// or its cancellation, and nothing is touched after its owner is gone (the sanitizer build
// checks the memory).
TEST(RunOn, CancellationsAsTheWorkEndsLoseNoCallerAndTouchNothingFreed) {
  Worker worker;
  for (int round = 0; round < 200; ++round) {
    boost::asio::io_context context;
    int heard = 0;
    std::vector<TaskHandle> tasks;
    for (int i = 0; i < 4; ++i)
      tasks.push_back(spawn(context.get_executor(), [&, i]() -> Task<void> {
        try {
          auto n = co_await runOn(worker.strand, [i]() -> Task<int> {
            if (i % 2 == 0) co_await yield();
            co_return i;
          });
          EXPECT_EQ(n, i);
        } catch (const Cancelled&) {
        }
        ++heard;
      }));
    std::thread canceller([&] {
      for (auto& task : tasks) task.cancel();
    });
    context.run();
    canceller.join();
    EXPECT_EQ(heard, 4);
  }
}

// A caller whose I/O context is destroyed while the work runs elsewhere: the wait goes with the
// context, and the work's end later touches neither.
TEST(RunOn, ACallersContextDestroyedFirstIsNeverTouchedByTheWorksEnd) {
  Worker worker;
  std::promise<void> release;
  auto released = release.get_future().share();
  std::atomic<bool> workStarted = false, workEnded = false, callerResumed = false;
  {
    boost::asio::io_context context;
    boost::asio::co_spawn(
        context,
        [&]() -> Task<void> {
          auto work = [&]() -> Task<void> {
            workStarted = true;
            released.wait();
            workEnded = true;
            co_return;
          };
          co_await runOn(worker.strand, work);
          callerResumed = true;
        },
        boost::asio::detached);
    while (!workStarted) context.run_one_for(10ms);
  }
  release.set_value();
  boost::asio::post(worker.strand, boost::asio::use_future).wait();
  EXPECT_TRUE(workEnded);
  EXPECT_FALSE(callerResumed);
}

TEST(RandomSource, UuidsAreVersionFourAndSeededSourcesRepeat) {
  SeededRandom one(7), two(7);
  auto uuid = one.uuid();
  EXPECT_TRUE(std::regex_match(uuid, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")))
      << uuid;
  EXPECT_EQ(uuid, two.uuid());
  EXPECT_NE(systemRandom()->uuid(), systemRandom()->uuid());
  double unit = one.unit();
  EXPECT_GE(unit, 0.0);
  EXPECT_LT(unit, 1.0);
}

namespace {

// clang-format off
#define TANDRY_LIBC_FUNCTIONS(X) X(strlen) X(getpid)
#define TANDRY_LIBC_AND_MISSING_FUNCTIONS(X) X(strlen) X(tandry_no_such_function)
// clang-format on

extern "C" int tandry_no_such_function();

struct LibcFunctions {
  TANDRY_LIBC_FUNCTIONS(TANDRY_FUNCTION_SLOT)
};
struct LibcAndMissing {
  TANDRY_LIBC_AND_MISSING_FUNCTIONS(TANDRY_FUNCTION_SLOT)
};

}  // namespace

TEST(SystemLibrary, ATableIsBoundWholeOrNotAtAll) {
  std::string why;
  const LibcFunctions* libc = boundOnce<LibcFunctions>(
      "libc.so.6",
      TANDRY_BIND_ALL(LibcFunctions, TANDRY_LIBC_FUNCTIONS),
      &why);
  ASSERT_NE(libc, nullptr);
  EXPECT_EQ(libc->strlen("four"), 4u);
  EXPECT_EQ(libc->getpid(), ::getpid());
  EXPECT_EQ(why, "");

  // One function missing: the table is not used, and the failure names the function.
  const LibcAndMissing* partial = boundOnce<LibcAndMissing>(
      "libc.so.6",
      TANDRY_BIND_ALL(LibcAndMissing, TANDRY_LIBC_AND_MISSING_FUNCTIONS),
      &why);
  EXPECT_EQ(partial, nullptr);
  EXPECT_NE(why.find("tandry_no_such_function"), std::string::npos) << why;

  // A library that is not there: nothing is bound, and the failure names the library.
  SystemLibrary absent("libtandry-absent.so.9");
  EXPECT_FALSE(absent.isOpen());
  EXPECT_NE(absent.failure().find("libtandry-absent.so.9"), std::string::npos) << absent.failure();
  int (*slot)() = nullptr;
  EXPECT_FALSE(absent.bind(slot, "getpid"));
  EXPECT_EQ(slot, nullptr);
}
