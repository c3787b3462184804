#include "StudioAudio/dictation/TakeHearing.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <iterator>
#include <mutex>

#include "AudioCore/VoiceRegions.hpp"
#include "SpeechConverter.hpp"
#include "StudioAudio/dictation/Dictation.hpp"
#include "StudioAudio/dictation/SpeechChoice.hpp"
#include "TakeChannels.hpp"
#include "VezuveVor/base/DurableWrite.hpp"
#include "VezuveVor/base/JsonReader.hpp"
#include "VezuveVor/base/JsonWriter.hpp"
#include "VezuveVor/time/Frames.hpp"

namespace StudioAudio {
namespace {

using AudioCore::FrameRange;
using Dictation::Piece;
using VezuveVor::TimedWord;

constexpr std::int64_t second = 48000;
constexpr std::int64_t block = AudioCore::voiceBlock;
// A pause this wide closes a piece; one still open at the take's end counts once this long.
constexpr std::int64_t closingPause = second * 2 / 5;
constexpr std::int64_t openPause = second * 3 / 5;
// Below the recorder: the hearing thread and the engine's threads it starts (they inherit it).
constexpr int lowerPriority = 10;

// A take file as it grows: its samples after the header, as one channel (the mean).
class GrowingTake {
 public:
  explicit GrowingTake(std::filesystem::path file) : file_(std::move(file)) {}
  ~GrowingTake() {
    if (fd_ >= 0) ::close(fd_);
  }
  GrowingTake(const GrowingTake&) = delete;
  GrowingTake& operator=(const GrowingTake&) = delete;

  // Whole frames from `at` on, at most `most`; empty while the file is missing or has no more.
  std::vector<float> read(std::int64_t at, std::int64_t most) {
    std::vector<float> out;
    if (!opened()) return out;
    const off_t length = ::lseek(fd_, 0, SEEK_END);
    const std::uint64_t frameBytes = std::uint64_t{channels_} * 4;
    const std::uint64_t begin = start_ + std::uint64_t(at) * frameBytes;
    if (length < 0 || std::uint64_t(length) < begin + frameBytes) return out;
    const std::uint64_t frames = std::min<std::uint64_t>((std::uint64_t(length) - begin) / frameBytes, std::uint64_t(most));
    std::vector<std::uint8_t> bytes(frames * frameBytes);
    const ssize_t got = ::pread(fd_, bytes.data(), bytes.size(), off_t(begin));
    if (got <= 0) return out;
    monoSamples(bytes.data(), std::size_t(got) / frameBytes, channels_, out);
    return out;
  }

 private:
  bool opened() {
    if (fd_ >= 0) return true;
    fd_ = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return false;
    std::vector<std::uint8_t> header(4096);
    const ssize_t got = ::pread(fd_, header.data(), header.size(), 0);
    const auto start = got > 0 ? Dictation::audioStart(std::span(header.data(), std::size_t(got))) : std::nullopt;
    if (!start) {
      ::close(fd_);
      fd_ = -1;
      return false;
    }
    start_ = *start;
    channels_ = takeChannels(std::span(header.data(), std::size_t(got)));
    return true;
  }

  std::filesystem::path file_;
  int fd_ = -1;
  std::uint64_t start_ = 0;
  std::uint32_t channels_ = 1;
};

// Hears one piece of samples that begin at the piece's first frame and keeps its own words. `held`,
// where given, is what holds `samples`: it is let go once the transcriber has them.
bool hearPiece(Transcriber& transcriber, std::span<const float> samples, const Piece& piece,
               std::vector<TimedWord>& words, std::vector<float>* held = nullptr) {
  auto converter = SpeechConverter::make(transcriber.sampleRate());
  if (!converter) return false;
  // At the recogniser's rate, or the samples themselves where that is the take's.
  const auto converted = converter->convert(samples);
  if (!Dictation::fedPiece(transcriber, converted)) return false;
  // The piece's samples, at the take's rate (5 MB for 25 s at 48 kHz) and at the recogniser's, are
  // let go once the transcriber holds its own copy, before the piece is heard.
  if (held) std::vector<float>().swap(*held);
  converter.reset();
  auto results = Dictation::finishedPiece(transcriber);
  if (!results) return false;
  const auto own = Dictation::kept(std::move(*results), piece, double(piece.from) / double(second));
  Dictation::join(words, Dictation::timedWords(own));
  return true;
}

// The same, for samples read for this piece alone.
bool hearPiece(Transcriber& transcriber, std::vector<float> samples, const Piece& piece,
               std::vector<TimedWord>& words) {
  return hearPiece(transcriber, std::span<const float>(samples), piece, words, &samples);
}

// The voice regions that reach past `from`.
std::vector<FrameRange> after(const std::vector<FrameRange>& voice, std::int64_t from) {
  std::vector<FrameRange> out;
  for (const FrameRange& region : voice)
    if (region.end > from) out.push_back({std::max(region.start, from), region.end});
  return out;
}

// The piece a pause has closed since `start`, with `available` frames of the take there and
// the voice found in them; nothing while no pause closes one yet. A stretch without voice is
// a piece of its own (there is nothing in it to hear).
std::optional<Piece> closedPiece(const std::vector<FrameRange>& voice, std::int64_t from, std::int64_t start,
                                 std::int64_t available, Speech::PieceLengths lengths) {
  const std::int64_t shortest = lengths.shortest, longest = lengths.longest;
  const auto spoken = after(voice, start);
  // Heard once the take holds all it is heard on to.
  const auto piece = [&](std::int64_t at, std::int64_t lap) -> std::optional<Piece> {
    const Piece made =
        Dictation::heardOn(Dictation::audible(Piece{from, at + lap, start, at}, voice), voice, available, lengths.window);
    if (made.heardTo() > available) return std::nullopt;
    return made;
  };
  if (spoken.empty()) {
    if (available - start < 2 * second) return std::nullopt;
    return piece(available - second / 2, 0);
  }
  // The pauses between the regions, and the one still open at the end when it is wide enough.
  struct Pause {
    std::int64_t at, lap, width;
  };
  std::vector<Pause> pauses;
  for (std::size_t i = 1; i < spoken.size(); ++i) {
    const std::int64_t width = spoken[i].start - spoken[i - 1].end;
    if (width > 0) pauses.push_back({spoken[i - 1].end + width / 2, width / 2 + Dictation::pauseLap, width});
  }
  if (available - spoken.back().end >= openPause)
    pauses.push_back({spoken.back().end + openPause / 2, Dictation::pauseLap, available - spoken.back().end});
  for (const Pause& pause : pauses) {
    const bool closes = (pause.at > start + shortest && pause.width >= closingPause) ||
                        (pause.at > start + Dictation::longPause && pause.width >= Dictation::longPause);
    if (closes && pause.at + pause.lap <= available) return piece(pause.at, pause.lap);
  }
  // Speech without such a pause: the widest within reach, else a cut in the speech.
  if (available - start < longest + Dictation::speechLap) return std::nullopt;
  std::optional<Pause> widest;
  for (const Pause& pause : pauses)
    if (pause.at > start + shortest && pause.at <= start + longest && (!widest || pause.width > widest->width))
      widest = pause;
  if (widest) return piece(widest->at, widest->lap);
  return piece(start + longest, Dictation::speechLap);
}

// The pieces dictation makes of what follows the words heard: the voice of the take from its
// first frame, `read` frames of it. The first piece reaches back to where the heard words left
// the next piece to start; the last keeps everything to the end.
std::vector<Piece> restPieces(const std::vector<FrameRange>& voice, const TakeHearing::Heard& heard,
                              std::int64_t read, Speech::PieceLengths lengths) {
  const std::int64_t start = heard.to;
  std::vector<FrameRange> rest;
  for (const FrameRange& region : after(voice, start)) rest.push_back({region.start - start, region.end - start});
  std::vector<Piece> out = Dictation::pieces(rest, std::max<std::int64_t>(read - start, 0), lengths);
  for (Piece& piece : out) {
    const bool first = piece.keepFrom == 0;
    piece.keepFrom += start;
    piece.from = first ? heard.from : piece.from + start;
    piece.keepTo = std::min(piece.keepTo, VezuveVor::timeLimit - start) + start;
    piece.to = std::min(piece.to, VezuveVor::timeLimit - start) + start;
    piece = Dictation::heardOn(Dictation::audible(piece, voice), voice, read, lengths.window);
  }
  return out;
}

}  // namespace

// One take as the hearing follows it.
struct TakeHearing::Track {
  Take take;
  std::filesystem::path keep;  // beside the note
  std::unique_ptr<GrowingTake> file;
  std::vector<float> levels;  // of every whole block read
  std::int64_t read = 0;      // frames read of the take
  Heard heard;
  bool deaf = false;  // the recogniser failed on this take
  std::unique_ptr<Transcriber> transcriber;

  // Measures what the take gained, in whole blocks of the voice measure. Its samples are not
  // kept: a piece reads its own from the take when it is heard, however far the hearing lags.
  void follow() {
    auto more = file->read(read, 60 * second);
    more.resize(more.size() - more.size() % std::size_t(block));
    if (more.empty()) return;
    auto measured = AudioCore::voiceLevels(more);
    levels.insert(levels.end(), measured.begin(), measured.end());
    read += std::int64_t(more.size());
  }
  std::vector<float> samples(const Piece& piece) const {
    const std::int64_t to = std::min(piece.heardTo(), read);
    return piece.from < to ? file->read(piece.from, to - piece.from) : std::vector<float>{};
  }
  // Hears a piece (a piece without voice is passed over) and keeps what was heard durably.
  void hear(const Piece& piece, bool voiced) {
    if (voiced && !deaf && !hearPiece(*transcriber, samples(piece), piece, heard.words)) deaf = true;
    heard.to = piece.keepTo;
    heard.from = Dictation::nextHeardFrom(piece);
    // A failed write is not fatal: the words are still given at the stop.
    (void)VezuveVor::writeDurably(heard.encoded(), keep);
  }
  // Everything the take holds of its `length` frames, then what is left in the pieces dictation
  // would make of it: all its words, or none where the recogniser failed or a stop was asked.
  std::optional<std::vector<TimedWord>> rest(std::int64_t length, Speech::PieceLengths lengths,
                                             const std::stop_token& stop) {
    if (read < length) {
      auto more = file->read(read, length - read);
      auto measured = AudioCore::voiceLevels(more);
      levels.insert(levels.end(), measured.begin(), measured.end());
      read += std::int64_t(more.size());
    }
    const auto voice = AudioCore::voiceRegions(levels, read);
    for (const Piece& piece : restPieces(voice, heard, read, lengths)) {
      if (stop.stop_requested() || !hearPiece(*transcriber, samples(piece), piece, heard.words)) return std::nullopt;
    }
    if (stop.stop_requested()) return std::nullopt;
    return Dictation::ordered(heard.words, length);
  }
};

struct TakeHearing::Shared {
  VezuveVor::EpisodePackage package;
  std::shared_ptr<const Speech> speech;
  std::string locale;
  std::vector<Track> tracks;
  Speech::PieceLengths lengths;  // the recogniser's: a piece heard live is as long as dictation's
  // Threads that hear what a stop leaves at once, each the tracks of its turn.
  std::size_t lanes = 1;
  std::stop_source cancel;  // ends a decoding under way when the hearing is let go
};

std::string TakeHearing::Heard::encoded() const {
  nlohmann::json list = nlohmann::json::array();
  for (const TimedWord& word : words) list.push_back(word.toJson());
  const nlohmann::json json{{"language", language}, {"from", from}, {"to", to}, {"words", std::move(list)}};
  auto bytes = VezuveVor::JsonWriter::write(json, VezuveVor::JsonWriter::Layout::compact);
  return bytes ? *bytes : std::string();
}

std::optional<TakeHearing::Heard> TakeHearing::Heard::decoded(std::string_view bytes) {
  namespace reader = VezuveVor::JsonReader;
  auto json = reader::parse(bytes, 8);
  if (!json || !json->is_object()) return std::nullopt;
  auto language = reader::string(*json, "language");
  auto from = reader::int64(*json, "from");
  auto to = reader::int64(*json, "to");
  const reader::Json* words = reader::member(*json, "words");
  if (!language || !from || !to || !words || !words->is_array() || *from < 0 || *to < *from ||
      *to > VezuveVor::timeLimit)
    return std::nullopt;
  Heard heard{*language, *from, *to, {}};
  for (const reader::Json& each : *words) {
    auto word = TimedWord::fromJson(each);
    if (!word) return std::nullopt;
    heard.words.push_back(std::move(*word));
  }
  return heard;
}

TakeHearing::TakeHearing(VezuveVor::EpisodePackage package, std::vector<Take> takes, std::string language,
                         std::shared_ptr<const Speech> speech)
    : shared_(std::make_shared<Shared>()) {
  shared_->package = std::move(package);
  shared_->speech = std::move(speech);
  shared_->lengths = shared_->speech->pieceLengths();
  shared_->locale = Dictation::prepare(language, *shared_->speech).value_or(std::string());
  // Each track's transcriber hears with one of the recogniser's threads: with all the cores'
  // threads, which wait for each other at every step of the engine (spinning, in OpenMP's
  // barriers), a two-minute take fell a minute behind while the window drew on one of two cores.
  // What a stop leaves is heard in lanes, a track each, as many as the recogniser hears at once.
  shared_->lanes = std::clamp<std::size_t>(takes.size(), 1, std::size_t(std::max(1, shared_->speech->piecesAtOnce())));
  for (Take& take : takes) {
    Track track;
    track.keep = shared_->package.heardWords(take.source).value_or(std::filesystem::path());
    track.file = std::make_unique<GrowingTake>(take.file);
    track.heard.language = language;
    track.take = std::move(take);
    if (!shared_->locale.empty())
      track.transcriber = shared_->speech->transcriber(
          shared_->locale, {.timed = true,
                            .volatileResults = false,
                            .stop = shared_->cancel.get_token(),
                            .sharing = int(shared_->lanes),
                            .mostThreads = 1});
    track.deaf = !track.transcriber || track.keep.empty();
    // Kept from the start, so that a take interrupted before its first piece was heard is heard
    // whole when it is recovered.
    if (!track.deaf) (void)VezuveVor::writeDurably(track.heard.encoded(), track.keep);
    shared_->tracks.push_back(std::move(track));
  }
  // While the take records, one thread hears its tracks in turn, a piece at a time: each piece
  // heard holds a decoding state of its own (Whisper's, with the default model: about 100 MB), and
  // one thread hears a two-track take several times faster than it is spoken.
  listener_ = std::jthread(listen, shared_);
}

TakeHearing::~TakeHearing() {
  shared_->cancel.request_stop();
  listener_ = {};
}

void TakeHearing::listen(std::stop_token stop, std::shared_ptr<Shared> shared) {
  pthread_setname_np(pthread_self(), "Corvane heard");
  // Linux keeps a nice value for each thread; threads started from this one inherit it.
  (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), lowerPriority);
  std::mutex lock;  // what the lane waits with between looks
  std::condition_variable_any wake;
  std::unique_lock held(lock);
  while (!stop.stop_requested()) {
    bool heardAny = false;
    for (Track& track : shared->tracks) {
      if (stop.stop_requested()) break;
      if (track.deaf) continue;  // the recogniser failed on it: not followed further
      track.follow();
      const auto voice = AudioCore::voiceRegions(track.levels, track.read);
      if (auto piece = closedPiece(voice, track.heard.from, track.heard.to, track.read, shared->lengths)) {
        const auto spoken = after(voice, piece->keepFrom);
        const bool voiced = !spoken.empty() && spoken.front().start < piece->keepTo;
        track.hear(*piece, voiced);
        heardAny = true;
      }
    }
    if (!heardAny) wake.wait_for(held, stop, std::chrono::milliseconds(250), [] { return false; });
  }
}

std::vector<std::optional<std::vector<TimedWord>>> TakeHearing::finish(const std::vector<std::int64_t>& frames,
                                                                      std::stop_token stop) {
  listener_ = {};
  std::vector<std::optional<std::vector<TimedWord>>> out(shared_->tracks.size());
  // What is left of each track, heard in lanes (track i in lane i % lanes). A track's
  // transcriber goes once it is heard, with its decoding state (Whisper's: tens of megabytes),
  // before any transcript is written rather than when the hearing is let go.
  const auto rest = [&](std::size_t lane) {
    for (std::size_t i = lane; i < shared_->tracks.size(); i += shared_->lanes) {
      Track& track = shared_->tracks[i];
      const std::int64_t length = i < frames.size() ? frames[i] : track.read;
      if (!track.deaf && !stop.stop_requested()) out[i] = track.rest(length, shared_->lengths, stop);
      track.transcriber.reset();
    }
  };
  {
    // Each lane on a new thread of its own, not the caller's: what the engine keeps for a thread
    // that decoded (buffers of a few megabytes) then goes with the thread, where a pool's thread
    // that heard a take kept it for as long as the pool kept the thread.
    std::vector<std::jthread> lanes;
    for (std::size_t lane = 0; lane < shared_->lanes; ++lane) lanes.emplace_back(rest, lane);
  }
  return out;
}

std::expected<TakeHearing::Stored, VezuveVor::DocumentError> TakeHearing::store(
    const std::vector<VezuveVor::Source>& recorded, std::stop_token stop) {
  std::vector<std::int64_t> frames;
  for (const Track& track : shared_->tracks) {
    const auto source = std::ranges::find(recorded, track.take.source, &VezuveVor::Source::id);
    frames.push_back(source != recorded.end() ? source->frames : 0);
  }
  auto heard = finish(frames, stop);
  Stored stored;
  for (std::size_t i = 0; i < heard.size(); ++i) {
    const Track& track = shared_->tracks[i];
    if (!heard[i] || frames[i] == 0) continue;
    auto made = transcript(track.heard.language, std::move(*heard[i]));
    if (auto written = shared_->package.write(made, track.take.source); !written)
      return std::unexpected(written.error());
    forget(shared_->package, track.take.source);
    stored.emplace_back(track.take.source, std::move(made));
  }
  return stored;
}

std::optional<TakeHearing::Heard> TakeHearing::kept(const VezuveVor::EpisodePackage& package,
                                                    const VezuveVor::EntityID& source) {
  const auto file = package.heardWords(source);
  if (!file) return std::nullopt;
  auto bytes = package.readFile(*file);
  if (!bytes) return std::nullopt;
  return Heard::decoded(*bytes);
}

std::optional<std::vector<TimedWord>> TakeHearing::resume(const VezuveVor::EpisodePackage& package,
                                                          const VezuveVor::EntityID& source, std::int64_t frames,
                                                          const Speech& speech, std::stop_token stop) {
  auto heard = kept(package, source);
  if (!heard) return std::nullopt;
  const auto take = package.locate("takes/" + source.value + ".caf");
  if (!take) return std::nullopt;
  const auto locale = Dictation::prepare(heard->language, speech);
  if (!locale) return std::nullopt;
  auto transcriber = speech.transcriber(*locale, {.timed = true, .volatileResults = false, .stop = stop});
  if (!transcriber) return std::nullopt;
  GrowingTake growing(take->path());
  const std::int64_t from = std::min(heard->from, frames);
  auto samples = growing.read(from, frames - from);
  const std::int64_t read = from + std::int64_t(samples.size());
  // The voice of the rest, measured from the first whole block at or before the piece's start.
  const std::int64_t aligned = from - from % block;
  auto head = growing.read(aligned, from - aligned);
  head.insert(head.end(), samples.begin(), samples.end());
  head.resize(head.size() - head.size() % std::size_t(block));
  const auto levels = AudioCore::voiceLevels(head);
  std::vector<FrameRange> voice;
  for (const FrameRange& region : AudioCore::voiceRegions(levels, read - aligned))
    voice.push_back({region.start + aligned, region.end + aligned});
  for (const Piece& piece : restPieces(voice, {heard->language, from, heard->to, {}}, read, speech.pieceLengths())) {
    if (stop.stop_requested()) return std::nullopt;
    const std::int64_t lo = std::clamp<std::int64_t>(piece.from - from, 0, std::int64_t(samples.size()));
    const std::int64_t hi = std::clamp<std::int64_t>(piece.to - from, lo, std::int64_t(samples.size()));
    if (!hearPiece(*transcriber, std::span<const float>(samples).subspan(std::size_t(lo), std::size_t(hi - lo)), piece,
                   heard->words))
      return std::nullopt;
  }
  return Dictation::ordered(std::move(heard->words), frames);
}

std::vector<VezuveVor::Source> TakeHearing::unfinished(const VezuveVor::EpisodePackage& package,
                                                       const VezuveVor::Episode& episode) {
  std::vector<VezuveVor::Source> found;
  std::error_code ignored;
  for (const auto& source : episode.sources) {
    const auto file = package.heardWords(source.id);
    if (!file || !std::filesystem::exists(*file, ignored)) continue;
    if (package.readTranscripts({source.id}).contains(source.id))
      forget(package, source.id);
    else
      found.push_back(source);
  }
  return found;
}

std::expected<VezuveVor::Transcript, TakeHearing::Unstored> TakeHearing::recover(
    const VezuveVor::EpisodePackage& package, const VezuveVor::Source& source, const Models::Store& models,
    std::stop_token stop) {
  using Kind = Unstored::Kind;
  const auto heard = kept(package, source.id);
  if (!heard) return std::unexpected(Unstored{Kind::unheard, "nothing readable is kept beside it"});
  auto chosen = chooseSpeech(heard->language, {}, models);
  if (!chosen) return std::unexpected(Unstored{Kind::unheard, std::move(chosen.error())});
  auto words = resume(package, source.id, source.frames, *chosen->speech, stop);
  if (!words) return std::unexpected(Unstored{Kind::unheard, {}});
  auto made = transcript(heard->language, std::move(*words));
  if (auto written = package.write(made, source.id); !written)
    return std::unexpected(Unstored{Kind::unwritten, written.error().description()});
  forget(package, source.id);
  return made;
}

VezuveVor::Transcript TakeHearing::transcript(std::string language, std::vector<TimedWord> words) {
  VezuveVor::Transcript transcript;
  transcript.language = std::move(language);
  for (TimedWord& word : words)
    transcript.words.push_back(
        {std::move(word.text), word.start, word.end, VezuveVor::Transcript::Word::Kind::word, 0});
  return transcript;
}

void TakeHearing::forget(const VezuveVor::EpisodePackage& package, const VezuveVor::EntityID& source) {
  const auto file = package.heardWords(source);
  if (!file) return;
  std::error_code ignored;
  std::filesystem::remove(*file, ignored);
  // A process killed while it wrote the record leaves the write's temporary file beside it.
  const std::string temporary = file->filename().string() + ".";
  for (const auto& entry : std::filesystem::directory_iterator(file->parent_path(), ignored)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(temporary)) continue;
    const auto writer = VezuveVor::temporaryWriter(name);
    if (writer && ::kill(pid_t(*writer), 0) != 0 && errno == ESRCH) std::filesystem::remove(entry.path(), ignored);
  }
}

}  // namespace StudioAudio
