/*
 * Follows a take's file as it grows, on a thread of its own, and turns what is added into lists of
 * heard words. Each look reads the new whole frames, mixes them to mono, converts them to the
 * recogniser's rate and queues the words that come back. The thread and the owner meet only in the
 * shared stream, whose lock guards the queue and the finished flag. The constructor starts the
 * thread; the destructor stops and joins it.
 */
#include "StudioAudio/dictation/Hearing.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>

#include "SpeechConverter.hpp"
#include "StudioAudio/dictation/Dictation.hpp"
#include "StudioAudio/dictation/Speech.hpp"
#include "TakeChannels.hpp"

namespace StudioAudio {
namespace {

using VezuveVor::HeardWord;

constexpr std::size_t headerBytes = 4096;
// The most a single read takes, so a take found long after it started is fed in pieces.
constexpr std::size_t largestRead = 48000 * 4;

// Closes the descriptor however the listening ends.
struct File {
  int fd = -1;
  ~File() { reset(); }
  void reset() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

void usualWait(std::stop_token stop) {
  std::mutex lock;
  std::condition_variable_any never;
  std::unique_lock held(lock);
  // The condition is never met, so this lasts 100 milliseconds unless a stop cuts it short.
  never.wait_for(held, stop, std::chrono::milliseconds(100), [] { return false; });
}

}  // namespace

Hearing::Hearing(std::filesystem::path take, std::string locale, const Speech& speech, Pace pace)
    : stream_(std::make_shared<Stream>()) {
  if (!pace.wait) pace.wait = usualWait;
  // The speech object is passed by reference, so it must outlive the thread. The stream is shared,
  // so the thread holds its own claim on it.
  thread_ = std::jthread(listen, std::move(take), std::move(locale), std::cref(speech), std::move(pace), stream_);
}

Hearing::~Hearing() {
  thread_.request_stop();
  if (thread_.joinable()) thread_.join();
}

// Only asks: the thread may still be finishing its look, and lists already queued can still be
// taken.
void Hearing::stop() { thread_.request_stop(); }

// An empty answer means either that the time ran out or that no more will come; ended tells the
// two apart. Lists queued before the finish are still handed out after it.
std::optional<std::vector<HeardWord>> Hearing::next(std::chrono::milliseconds timeout) {
  std::unique_lock held(stream_->lock);
  auto ready = [&] { return !stream_->lists.empty() || stream_->finished; };
  // The longest timeout waits without a deadline, as adding it to the current time would overflow.
  if (timeout == std::chrono::milliseconds::max()) {
    stream_->changed.wait(held, ready);
  } else if (!stream_->changed.wait_for(held, timeout, ready)) {
    return std::nullopt;
  }
  if (stream_->lists.empty()) return std::nullopt;
  auto list = std::move(stream_->lists.front());
  stream_->lists.pop_front();
  return list;
}

bool Hearing::ended() {
  std::lock_guard held(stream_->lock);
  return stream_->finished && stream_->lists.empty();
}

void Hearing::listen(std::stop_token stop, std::filesystem::path take, std::string locale, const Speech& speech,
                     Pace pace, std::shared_ptr<Stream> stream) {
  pthread_setname_np(pthread_self(), "Corvane hearing");
  auto finish = [&] {
    std::lock_guard held(stream->lock);
    stream->finished = true;
    stream->changed.notify_all();
  };
  auto transcriber = speech.transcriber(locale, {.timed = false, .volatileResults = true});
  std::unique_ptr<SpeechConverter> converter;
  if (transcriber) converter = SpeechConverter::make(transcriber->sampleRate());
  // Finishing here too wakes a caller in next that would otherwise wait for ever.
  if (!converter || stop.stop_requested()) return finish();

  VezuveVor::HeardBuilder builder;
  bool deaf = false;  // the recogniser failed: the take is still followed, but nothing is heard
  auto hearResults = [&] {
    auto results = transcriber->results();
    if (!results) {
      deaf = true;
      return;
    }
    for (const SpeechResult& result : *results) {
      std::int64_t end = Dictation::framesOf(result.start + result.duration);
      auto words = builder.add(result.text(), end, result.isFinal);
      if (words.empty()) continue;
      // The lock is held just for the push, not while the recogniser or the builder works.
      std::lock_guard held(stream->lock);
      stream->lists.push_back(std::move(words));
      stream->changed.notify_all();
    }
  };

  File file;
  std::uint64_t offset = 0;
  std::uint64_t consumed = 0;
  std::uint32_t channels = 1;
  std::vector<std::uint8_t> bytes;
  std::vector<float> samples;
  while (true) {
    pace.wait(stop);
    while (true) {  // one look; `break` ends it
      if (file.fd < 0) {
        file.fd = ::open(take.c_str(), O_RDONLY | O_CLOEXEC);
        if (file.fd < 0) break;
        bytes.resize(headerBytes);
        ssize_t got = ::pread(file.fd, bytes.data(), headerBytes, 0);
        auto start = got > 0 ? Dictation::audioStart(std::span(bytes.data(), std::size_t(got))) : std::nullopt;
        // The header may not be written in full yet, so the file is closed and tried afresh at the
        // next look.
        if (!start) {
          file.reset();
          break;
        }
        offset = *start;
        channels = takeChannels(std::span(bytes.data(), std::size_t(got)));
      }
      off_t length = ::lseek(file.fd, 0, SEEK_END);
      if (length < 0) break;
      const std::uint64_t frameBytes = std::uint64_t{channels} * 4;
      // What was read is remembered as a count past the header, and reads name their position, so
      // the seek to the end disturbs nothing.
      std::uint64_t at = offset + consumed;
      if (std::uint64_t(length) <= at) break;
      std::uint64_t available = std::uint64_t(length) - at;
      if (available < frameBytes) break;
      // A frame still being written waits for the next look: with two channels a frame is 8 bytes,
      // so of 20 new bytes 16 are read and 4 left.
      std::uint64_t wanted = available - available % frameBytes;
      // Everything added since the last look is read now, in pieces of at most a second.
      bool failed = false;
      while (wanted > 0 && !failed) {
        // The limit is rounded down to whole frames: for 7 channels, 28 bytes a frame, 192000
        // becomes 191996.
        std::size_t size = std::size_t(std::min<std::uint64_t>(wanted, largestRead - largestRead % frameBytes));
        bytes.resize(size);
        ssize_t got = ::pread(file.fd, bytes.data(), size, off_t(offset + consumed));
        if (got <= 0) {
          failed = true;
          break;
        }
        // A short read may end inside a frame; the odd bytes are not counted and so are read
        // again.
        std::size_t whole = std::size_t(got) - std::size_t(got) % frameBytes;
        if (whole == 0) break;
        consumed += whole;
        wanted -= std::min<std::uint64_t>(wanted, whole);
        if (deaf) continue;
        monoSamples(bytes.data(), whole / frameBytes, channels, samples);
        auto converted = converter->convert(samples);
        if (converted.empty()) continue;  // counted as read and dropped
        if (!transcriber->analyze(converted)) {
          deaf = true;
          continue;
        }
        hearResults();
      }
      break;
    }
    // Tested after the look, so a stop during the wait is followed by one last look at what the
    // take has gained.
    if (stop.stop_requested()) break;
  }
  // Stopped: guesses not yet settled are not delivered.
  transcriber.reset();
  // Comes last, so the end is not reported while lists may still be added.
  finish();
}

}  // namespace StudioAudio
