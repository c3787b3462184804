#include "Tandro/Chat/TDChat.hpp"

#include "PartsRules.hpp"
#include "Tandro/Chat/ChatCore.hpp"

#include <Tandry/Runtime/Locked.hpp>
#include <Tandry/Runtime/SharedContext.hpp>
#include <Tandry/Text/JSONValue.hpp>
#include <Tandry/Text/TandryJSON.hpp>
#include <Tandry/Text/JSONValueText.hpp>

#include <boost/asio/post.hpp>

#include <map>
#include <mutex>

namespace Tandro {

using Tandry::Runtime::AsyncStream;
using Tandry::Runtime::Task;

// The one read of older history in flight: whoever asks while it runs waits for its result.
struct TDChat::ReadInFlight {
  std::mutex mutex;
  std::optional<Read> result;
  std::exception_ptr failure;
  bool settled = false;
  std::vector<AsyncStream<Read>::Continuation> waiters;

  void settle(std::optional<Read> read, std::exception_ptr thrown) {
    std::vector<AsyncStream<Read>::Continuation> told;
    {
      std::lock_guard guard(mutex);
      settled = true;
      result = read;
      failure = thrown;
      told.swap(waiters);
    }
    for (const auto& waiter : told) {
      if (read) waiter.yield(*read);
      waiter.finish(thrown);
    }
  }

  Task<Read> wait() {
    std::optional<AsyncStream<Read>> stream;
    {
      std::lock_guard guard(mutex);
      if (settled) {
        if (failure) std::rethrow_exception(failure);
        co_return *result;
      }
      auto [made, continuation] = AsyncStream<Read>::make();
      stream.emplace(std::move(made));
      waiters.push_back(continuation);
    }
    auto read = co_await stream->next();
    co_return std::move(*read);
  }
};

// Everything behind the chat's lock: the core, the listeners and stream ends by key, the read in
// flight.
struct TDChat::Guts {
  struct Box {
    explicit Box(Core core) : core(std::move(core)) {}
    Core core;
    std::uint64_t nextKey = 0;
    std::map<std::uint64_t, Told> listeners;
    std::map<std::uint64_t, Told> enders;
    std::shared_ptr<ReadInFlight> olderRead;
  };
  explicit Guts(Core core) : box(Box(std::move(core))) {}
  Tandry::Locked<Box> box;
};

namespace {

// The cached state, or the projection for the current user, cached.
const TDChat::State& current(TDChat::Core& core, const TDChat::Me& me) {
  if (core.snapshot) return *core.snapshot;
  return core.state(me ? me() : std::nullopt);
}

TDChat::Schedule posting(Tandry::Runtime::Executor executor) {
  return [executor](TDChat::Job job) { boost::asio::post(executor, std::move(job)); };
}

}  // namespace

TDChat::Timing TDChat::Timing::standard() {
  return Timing{Tandry::Runtime::sharedExecutor(), Tandry::Runtime::systemClock()};
}

TDChat::TDChat(Me me, Schedule schedule, bool replays, Timing timing)
    : me_(std::move(me)),
      schedule_(std::move(schedule)),
      timing_(std::move(timing)),
      guts_(std::make_unique<Guts>(Core(replays, timing_.clock->now()))) {}

TDChat::~TDChat() { finish(); }

std::shared_ptr<TDChat> TDChat::make(Me me, bool replays, Timing timing) {
  auto schedule = posting(timing.executor);
  return std::shared_ptr<TDChat>(new TDChat(std::move(me), std::move(schedule), replays, std::move(timing)));
}

std::shared_ptr<TDChat> TDChat::fromParts(const std::vector<Tandry::JSONValue>& parts, std::optional<std::string> me) {
  auto chat = std::shared_ptr<TDChat>(new TDChat([me] { return me; }, [](Job job) { job(); }, true, Timing::standard()));
  for (const auto& part : parts) chat->hear(part);
  chat->end();
  return chat;
}

TDChat::State TDChat::folded(const std::vector<Tandry::JSONValue>& parts, std::optional<std::string> me) {
  return fromParts(parts, std::move(me))->state();
}

const std::shared_ptr<TDChat>& TDChat::sharedEmpty() {
  static const std::shared_ptr<TDChat> empty = [] {
    auto timing = Timing::standard();
    auto schedule = posting(timing.executor);
    auto chat = std::shared_ptr<TDChat>(
        new TDChat([] { return std::optional<std::string>(); }, std::move(schedule), true, std::move(timing)));
    chat->end();
    return chat;
  }();
  return empty;
}

TDChat::State TDChat::state() {
  return guts_->box.withLock([&](Guts::Box& box) { return current(box.core, me_); });
}

TDChat::Cancel TDChat::onChange(Listener listener) {
  auto key = guts_->box.withLock([&](Guts::Box& box) {
    auto made = box.nextKey++;
    box.listeners.emplace(made, [listener = std::move(listener)](const State& state, std::int64_t) { listener(state); });
    return made;
  });
  return [chat = weak_from_this(), key] {
    auto held = chat.lock();
    if (!held) return;
    Told removed;
    held->guts_->box.withLock([&](Guts::Box& box) {
      auto found = box.listeners.find(key);
      if (found == box.listeners.end()) return;
      removed = std::move(found->second);
      box.listeners.erase(found);
    });
  };
}

AsyncStream<TDChat::State> TDChat::updates() {
  auto [stream, continuation] = AsyncStream<State>::make(Tandry::Runtime::StreamBuffering::keepingNewest(1));
  struct LastTold {
    std::mutex mutex;
    std::int64_t version = -1;
  };
  auto last = std::make_shared<LastTold>();
  Told listener = [continuation, last](const State& state, std::int64_t version) {
    std::lock_guard guard(last->mutex);
    if (version <= last->version) return;
    last->version = version;
    continuation.yield(state);
  };
  Told ender = [listener, continuation](const State& state, std::int64_t version) {
    listener(state, version);
    continuation.finish();
  };
  auto key = guts_->box.withLock([](Guts::Box& box) { return box.nextKey++; });
  continuation.onTermination([chat = weak_from_this(), key] {
    auto held = chat.lock();
    if (!held) return;
    Told listener;
    Told ender;
    held->guts_->box.withLock([&](Guts::Box& box) {
      if (auto found = box.listeners.find(key); found != box.listeners.end()) {
        listener = std::move(found->second);
        box.listeners.erase(found);
      }
      if (auto found = box.enders.find(key); found != box.enders.end()) {
        ender = std::move(found->second);
        box.enders.erase(found);
      }
    });
  });
  std::optional<State> now;
  std::int64_t version = 0;
  bool ended = false;
  guts_->box.withLock([&](Guts::Box& box) {
    ended = box.core.ended;
    if (!ended) {
      box.listeners.emplace(key, listener);
      box.enders.emplace(key, ender);
    }
    now = current(box.core, me_);
    version = box.core.version;
  });
  listener(*now, version);
  if (ended) continuation.finish();
  return std::move(stream);
}

void TDChat::hear(std::string_view data) {
  auto value = Tandry::parseJSONValue(data);
  if (!value) return;
  hear(*value);
}

void TDChat::hear(const Tandry::JSONValue& envelope) {
  auto event = ChatEvent::decode(envelope);
  if (!event) return;
  auto heard = guts_->box.withLock([&](Guts::Box& box) { return box.core.hear(*event, timing_.clock->now()); });
  follow(heard.tell, heard.wait);
}

void TDChat::follow(bool tell, bool wait) {
  if (wait) {
    Tandry::Runtime::spawn(timing_.executor,
                           [chat = weak_from_this(), clock = timing_.clock] { return holdTimer(chat, clock); });
  }
  if (tell) schedule_([chat = shared_from_this()] { chat->tellLoop(); });
}

void TDChat::tellLoop() {
  std::optional<State> state;
  std::int64_t version = 0;
  std::vector<Told> told;
  bool stop = guts_->box.withLock([&](Guts::Box& box) {
    auto& core = box.core;
    if (core.version == core.told || box.listeners.empty()) {
      core.told = core.version;
      core.telling = false;
      return true;
    }
    core.told = core.version;
    state = current(core, me_);
    version = core.version;
    told.reserve(box.listeners.size());
    for (const auto& [key, listener] : box.listeners) told.push_back(listener);
    return false;
  });
  if (stop) return;
  for (const auto& listener : told) listener(*state, version);
  Tandry::Runtime::spawn(timing_.executor,
                         [chat = weak_from_this(), clock = timing_.clock] { return tellRest(chat, clock); });
}

Task<void> TDChat::tellRest(std::weak_ptr<TDChat> chat, std::shared_ptr<const Tandry::Runtime::Clock> clock) {
  try {
    co_await clock->sleep(std::chrono::duration_cast<Tandry::Runtime::Clock::Duration>(Core::tellRest));
  } catch (...) {
    // A sleep that fails counts as a finished one.
  }
  if (auto held = chat.lock()) held->schedule_([held] { held->tellLoop(); });
}

Task<void> TDChat::holdTimer(std::weak_ptr<TDChat> chat, std::shared_ptr<const Tandry::Runtime::Clock> clock) {
  for (;;) {
    try {
      co_await clock->sleep(std::chrono::duration_cast<Tandry::Runtime::Clock::Duration>(Core::quiet));
    } catch (...) {
      // A sleep that fails counts as a finished one.
    }
    auto held = chat.lock();
    if (!held) co_return;
    auto ticked = held->guts_->box.withLock([&](Guts::Box& box) { return box.core.tick(clock->now()); });
    if (ticked.tell) held->follow(true, false);
    if (ticked.done) co_return;
  }
}

void TDChat::end() { finish(); }

void TDChat::finish() {
  std::vector<Told> enders;
  std::optional<State> last;
  std::int64_t version = 0;
  guts_->box.withLock([&](Guts::Box& box) {
    if (!box.core.end()) return;
    for (auto& [key, ender] : box.enders) enders.push_back(std::move(ender));
    box.enders.clear();
    if (enders.empty()) return;
    last = current(box.core, me_);
    version = box.core.version;
  });
  for (const auto& ender : enders) ender(*last, version);
}

bool TDChat::hasOlder() {
  return guts_->box.withLock([](Guts::Box& box) { return !box.core.olderDone && !box.core.ended; });
}

Task<TDChat::Read> TDChat::loadOlder(std::optional<std::int64_t> limit, std::optional<std::int64_t> turns, Load load) {
  if (auto problem = partsQueryProblem(limit, turns, false)) co_return std::unexpected(std::move(*problem));
  bool started = false;
  auto read = guts_->box.withLock([&](Guts::Box& box) -> std::shared_ptr<ReadInFlight> {
    if (box.olderRead) return box.olderRead;
    if (box.core.ended || box.core.olderDone) return nullptr;
    box.olderRead = std::make_shared<ReadInFlight>();
    started = true;
    return box.olderRead;
  });
  if (!read) co_return hasOlder();
  if (started)
    Tandry::Runtime::spawn(timing_.executor, [chat = shared_from_this(), limit, turns, load = std::move(load), read] {
      return readOlder(chat, limit, turns, load, read);
    });
  co_return co_await read->wait();
}

Task<void> TDChat::readOlder(std::shared_ptr<TDChat> chat, std::optional<std::int64_t> limit,
                             std::optional<std::int64_t> turns, Load load, std::shared_ptr<ReadInFlight> read) {
  auto& box = chat->guts_->box;
  auto release = [&] {
    box.withLock([&](Guts::Box& held) {
      if (held.olderRead == read) held.olderRead.reset();
    });
  };
  try {
    auto remaining = turns;
    auto query = box.withLock([&](Guts::Box& held) { return held.core.nextQuery(limit, remaining); });
    while (query) {
      auto page = co_await load(*query);
      if (!page) {
        release();
        read->settle(std::unexpected(std::move(page.error())), nullptr);
        co_return;
      }
      bool tell = box.withLock([&](Guts::Box& held) { return held.core.takePage(*page); });
      if (tell) chat->follow(true, false);
      // A read by limit (or by neither) is one page; a read by turns goes on until the server's
      // turn counts reach it or history runs out.
      if (!turns || !page->turns || *page->turns < 0) break;
      if (page->nextCursor && !page->nextCursor->empty() && page->nextCursor == query->cursor) break;
      *remaining -= *page->turns;
      if (*remaining <= 0) break;
      query = box.withLock([&](Guts::Box& held) { return held.core.nextQuery(limit, remaining); });
    }
  } catch (...) {
    release();
    read->settle(std::nullopt, std::current_exception());
    co_return;
  }
  bool left = chat->hasOlder();
  release();
  read->settle(left, nullptr);
}

}  // namespace Tandro
