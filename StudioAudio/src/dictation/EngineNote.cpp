/*
 * Keeps the stretch being heard in two atomics and, when the process aborts, writes it to standard
 * error as a line of clock times set between three prepared texts. Callers mark a stretch with
 * hearing and clear it with done, while sayOnAbort fills the texts and installs the handler that
 * reads them all.
 */
#include "StudioAudio/dictation/EngineNote.hpp"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>

#include <unistd.h>

namespace StudioAudio::EngineNote {

namespace engine_note_detail {

// -1: nothing is being heard. Lock-free, so the handler may read them.
std::atomic<std::int64_t> noteFrom{-1}, noteTo{-1};
static_assert(std::atomic<std::int64_t>::is_always_lock_free);

// Fixed storage, so the handler reads it without allocating. Text beyond 200 bytes is cut off.
struct Text {
  char bytes[200] = {};
  std::size_t size = 0;
  void set(std::string_view text) {
    size = std::min(text.size(), sizeof bytes);
    std::memcpy(bytes, text.data(), size);
  }
};
Text before, between, after;

// "2:37" or "1:02:37" of a frame count, into `out`; how many bytes.
std::size_t clock(std::int64_t frames, char* out) {
  // At 48000 frames a second, 7,536,000 frames are 157 seconds, written "2:37". A negative count
  // is written as "0:00".
  std::int64_t seconds = std::max<std::int64_t>(frames, 0) / 48000;
  const std::int64_t hours = seconds / 3600, minutes = seconds / 60 % 60;
  seconds %= 60;
  char digits[32];
  std::size_t n = 0;
  const auto two = [&](std::int64_t v) { digits[n++] = char('0' + v / 10), digits[n++] = char('0' + v % 10); };
  if (hours > 0) {
    char reversed[20];
    std::size_t r = 0;
    // The hours' digits come out lowest first, so they are gathered here and then copied
    // backwards.
    for (std::int64_t h = hours; h > 0 && r < sizeof reversed; h /= 10) reversed[r++] = char('0' + h % 10);
    while (r > 0) digits[n++] = reversed[--r];
    digits[n++] = ':';
    two(minutes);
  } else if (minutes >= 10) {
    two(minutes);
  } else {
    digits[n++] = char('0' + minutes);
  }
  digits[n++] = ':';
  two(seconds);
  std::memcpy(out, digits, n);
  return n;
}

void onAbort(int signal) {
  const std::int64_t from = noteFrom.load(), to = noteTo.load();
  if (from >= 0 && to >= 0) {
    // Three texts of at most 200 bytes leave 100 for both clocks and the newline.
    char line[700];
    std::size_t n = 0;
    const auto put = [&](const Text& text) { std::memcpy(line + n, text.bytes, text.size), n += text.size; };
    put(before);
    n += clock(from, line + n);
    put(between);
    n += clock(to, line + n);
    put(after);
    line[n++] = '\n';
    for (std::size_t at = 0; at < n;) {
      // A write may take only part of the line, so the loop goes on from where it stopped.
      const ssize_t written = ::write(STDERR_FILENO, line + at, n - at);
      if (written <= 0) break;
      at += static_cast<std::size_t>(written);
    }
  }
  // Ends as the abort would have: its core and its status.
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace engine_note_detail

void hearing(Stretch stretch) {
  using namespace engine_note_detail;
  // The start is cleared first and set last, so an abort on this thread between the stores finds
  // no stretch, not an old start with a new end.
  noteFrom.store(-1);
  noteTo.store(stretch.to);
  noteFrom.store(stretch.from);
}

void done() {
  engine_note_detail::noteFrom.store(-1);
  engine_note_detail::noteTo.store(-1);
}

std::optional<Stretch> now() {
  using namespace engine_note_detail;
  const std::int64_t from = noteFrom.load(), to = noteTo.load();
  if (from < 0 || to < 0) return std::nullopt;
  return Stretch{from, to};
}

void sayOnAbort(std::string_view beforeText, std::string_view betweenText, std::string_view afterText) {
  using namespace engine_note_detail;
  // The texts are filled before the handler is installed, so it does not find them half written on
  // the first call.
  before.set(beforeText);
  between.set(betweenText);
  after.set(afterText);
  struct sigaction action {};
  action.sa_handler = &onAbort;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  ::sigaction(SIGABRT, &action, nullptr);
}

}  // namespace StudioAudio::EngineNote
