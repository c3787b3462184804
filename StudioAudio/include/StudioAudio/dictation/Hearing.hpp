#pragma once
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

#include "VezuveVor/words/SpeechMatch.hpp"

namespace StudioAudio {

class Speech;

// Live dictation of a take that is still being recorded: a thread of its own looks at the take
// file every 100 ms, feeds the samples added since its last look to a transcriber and hands out
// the words heard, each at a frame of the take, as a stream of non-empty word lists. The stream
// has no end of its own: it ends when the hearing is stopped or released (then after at most one
// more look, without settling what is still a guess) or when the transcriber cannot be set up.
// A take file that does not exist yet, is not CAF or stops growing simply gives nothing more.
class Hearing {
 public:
  // What the thread waits for before each look; the usual pace sleeps 100 ms on the monotonic
  // clock. A stop ends the wait early, and that look is still made.
  struct Pace {
    std::function<void(std::stop_token)> wait;
  };

  Hearing(std::filesystem::path take, std::string locale, const Speech& speech, Pace pace);
  ~Hearing();
  Hearing(const Hearing&) = delete;
  Hearing& operator=(const Hearing&) = delete;

  // The next list of words, waiting for it at most `timeout`; nothing when the stream has
  // ended (see `ended`) or the time ran out.
  std::optional<std::vector<VezuveVor::HeardWord>> next(
      std::chrono::milliseconds timeout = std::chrono::milliseconds::max());
  // Whether the stream has ended and every list was taken.
  bool ended();
  // Stops following the take; the stream ends once the thread has made its last look.
  void stop();

 private:
  struct Stream {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::vector<VezuveVor::HeardWord>> lists;
    bool finished = false;
  };

  static void listen(std::stop_token stop, std::filesystem::path take, std::string locale, const Speech& speech,
                     Pace pace, std::shared_ptr<Stream> stream);

  std::shared_ptr<Stream> stream_;
  std::jthread thread_;
};

}  // namespace StudioAudio
