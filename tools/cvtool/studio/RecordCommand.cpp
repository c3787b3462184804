// cvtool record: one take of the fake capture or of devices into an episode package, on chosen
// tracks at a chosen raw frame. While it records, the package holds one recording note per input
// and a line "frames PRODUCED WRITTEN" is printed every 50 ms; at the end the take's insert edit
// and "dropped CYCLES" (device cycles the capture lost). The fake input may speak a file in real
// time (--play, channel k to the k-th track); --transcribe hears every take while it records and
// at the end stores each take's transcript as the studio does, saying how long after the stop
// it was ready.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "../Command.hpp"
#include "AudioCore/Decoder.hpp"
#include "StudioAudio/dictation/Dictation.hpp"
#include "StudioAudio/dictation/SpeechChoice.hpp"
#include "StudioAudio/dictation/TakeHearing.hpp"
#include "VezuveVor/words/TranscriptCoding.hpp"
#include "StudioAudio/recording/Recorder.hpp"
#include "StudioAudio/recording/Recovery.hpp"
#include "VezuveVor/base/JsonWriter.hpp"

namespace record_command {

using namespace VezuveVor;
using StudioAudio::Recorder;
using StudioAudio::Recovery;

namespace {

// Turns one command line into one take and reports it on standard output. The arguments are
// checked first, then the recogniser, then the input, so recording starts only when all that was
// asked for is available. The recorder is started, polled until a deadline and stopped; the edit
// that stop() returns feeds the transcript store, the printed JSON and, with --keep, the saved
// episode. A command line that cannot be used ends with status 2, a failure after that with status
// 1.
constexpr std::string_view usageText =
    "usage: cvtool record PACKAGE --track ID... [--at FRAME] [--part ID] [--seconds S] [--keep]\n"
    "                     [--transcribe [--language CODE] [--model MODEL]] (--fake [--play FILE] | DEVICE:CHANNEL...)\n"
    "  One input per --track, in order: the fake capture's sources, or the devices' channels.\n"
    "  --play makes the fake input speak FILE in real time, its channel k (or the last) on track k.\n"
    "  --transcribe hears the takes while they record and stores their transcripts at the end.\n"
    "  --keep applies the take to the episode, saves it and removes the recording notes.\n";

int usage() {
  std::fputs(usageText.data(), stderr);
  return 2;
}

template <class T>
std::optional<T> number(const std::string& text) {
  T value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be consumed: "12" gives 12, while "12x" stops at the x and gives
  // nullopt, as an empty text does.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

nlohmann::json editJson(const Edit& edit) {
  // The edit has to hold an Insert; std::get throws std::bad_variant_access for another kind.
  const auto& insert = std::get<Edit::Insert>(edit.value);
  nlohmann::json sources = nlohmann::json::array(), takes = nlohmann::json::array();
  for (const auto& s : insert.sources) sources.push_back(s.toJson());
  for (const auto& t : insert.takes) takes.push_back(t.toJson());
  return {{"insert", {{"sources", sources}, {"takes", takes}}}};
}

// A file said by the fake input: decoded as the input thread asks for it, channel k (or the
// last) for source k, silence once it has ended.
class Playing {
 public:
  explicit Playing(AudioCore::Decoder decoder) : decoder_(std::move(decoder)) {}
  void operator()(std::span<float> out, std::uint32_t sources, std::int64_t) {
    const auto channels = std::size_t(std::max(decoder_.channels, 1));
    // out is interleaved, one sample per source in each frame: 1024 floats for 2 sources are 512
    // frames.
    const std::size_t frames = out.size() / sources;
    // Zeroing the whole block first is what makes the frames after a short read silent.
    buffer_.assign(frames * channels, 0.0f);
    std::size_t got = 0;
    while (!ended_ && got < frames) {
      // One read may give fewer frames than asked for, so the loop repeats it, writing behind the
      // frames already there.
      auto n = decoder_.read(buffer_.data() + got * channels, std::int64_t(frames - got));
      if (!n || *n <= 0) {
        // A read error counts as the end of the file too. The flag stays set, so later blocks are
        // silent without asking the decoder again.
        ended_ = true;
        break;
      }
      got += std::size_t(*n);
    }
    // The clamp repeats the file's last channel for the sources beyond it: with a mono file,
    // channels is 1 and source 1 reads channel min(1, 0) = 0.
    for (std::size_t j = 0; j < frames; ++j)
      for (std::uint32_t k = 0; k < sources; ++k)
        out[j * sources + k] = buffer_[j * channels + std::min<std::size_t>(k, channels - 1)];
  }

 private:
  AudioCore::Decoder decoder_;
  std::vector<float> buffer_;
  bool ended_ = false;
};

int run(std::span<const std::string> args) {
  if (args.empty()) return usage();
  const EpisodePackage package{args[0]};
  std::vector<EntityID> tracks;
  std::vector<AudioCore::InputRig::Input> inputs;
  std::int64_t at = 0;
  std::optional<EntityID> part;
  double seconds = 5;
  bool fake = false, keep = false, transcribe = false;
  std::optional<std::string> play;
  std::string language = "en", model;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An option given last has no value, so it matches none of the valued branches and falls
    // through to the usage message.
    const bool valued = i + 1 < args.size();
    if (a == "--track" && valued) {
      tracks.push_back(EntityID{args[++i]});
    } else if (a == "--at" && valued) {
      auto v = number<std::int64_t>(args[++i]);
      if (!v) return usage();
      at = *v;
    } else if (a == "--part" && valued) {
      part = EntityID{args[++i]};
    } else if (a == "--seconds" && valued) {
      auto v = number<double>(args[++i]);
      // Written as !(v >= 0) so that NaN, which from_chars can parse, is refused along with
      // negative numbers; the upper bound of one day also refuses infinity.
      if (!v || !(*v >= 0) || *v > 86400) return usage();
      seconds = *v;
    } else if (a == "--fake") {
      fake = true;
    } else if (a == "--keep") {
      keep = true;
    } else if (a == "--transcribe") {
      transcribe = true;
    } else if (a == "--play" && valued) {
      play = args[++i];
    } else if (a == "--language" && valued) {
      language = args[++i];
    } else if (a == "--model" && valued) {
      model = args[++i];
    } else if (const auto colon = a.rfind(':'); colon != std::string::npos && colon > 0) {
      // The split is at the last colon, so a device name may hold colons itself: "a:b:2" is device
      // "a:b", channel 2.
      auto channel = number<std::int64_t>(a.substr(colon + 1));
      if (!channel) return usage();
      inputs.push_back(AudioCore::InputRig::Input::device(a.substr(0, colon), *channel));
    } else {
      return usage();
    }
  }
  // The third test demands exactly one kind of input: it is true for --fake with device inputs and
  // for neither of them. Devices are paired with tracks by position, so their counts must match;
  // the fake input makes one source per track instead.
  if (tracks.empty() || tracks.size() > 8 || (fake == !inputs.empty()) || (!fake && inputs.size() != tracks.size()))
    return usage();
  if (play && !fake) return usage();

  std::optional<StudioAudio::SpeechChoice> speech;
  if (transcribe) {
    // The recogniser is chosen and prepared before the recorder exists, so a language that cannot
    // be heard ends the command without a take having begun.
    auto chosen = StudioAudio::chooseSpeech(language, model);
    if (!chosen) {
      std::fprintf(stderr, "cvtool: %s\n", chosen.error().c_str());
      return 1;
    }
    if (!StudioAudio::Dictation::prepare(language, *chosen->speech)) {
      std::fprintf(stderr, "cvtool: %s cannot be heard here\n", language.c_str());
      return 1;
    }
    speech = std::move(*chosen);
  }

  std::optional<Recorder> recorder;
  if (fake) {
    recorder = Recorder::fake(package, 512, static_cast<std::int64_t>(tracks.size()));
    if (play) {
      auto decoder = AudioCore::Decoder::open(*play);
      if (!decoder) {
        std::fprintf(stderr, "cvtool: %s cannot be read as audio\n", play->c_str());
        return 1;
      }
      // The feed callback shares ownership of the player, so the decoder and its position in the
      // file live on after this block for as long as the callback is kept.
      auto playing = std::make_shared<Playing>(std::move(*decoder));
      recorder->feedFake([playing](std::span<float> out, std::uint32_t sources, std::int64_t at) {
        (*playing)(out, sources, at);
      });
    }
  } else {
    auto rig = AudioCore::InputRig::make(inputs);
    if (!rig) {
      std::fputs("cvtool: the inputs cannot be set up (is PipeWire running, and do the devices exist?)\n", stderr);
      return 1;
    }
    auto made = Recorder::make(package, std::move(*rig));
    if (!made) {
      std::fputs("cvtool: the input device cannot be opened\n", stderr);
      return 1;
    }
    recorder = std::move(*made);
  }
  // On success there is a note for each input, which names the source and the file it records
  // into; the lines below depend on both.
  auto notes = recorder->start(tracks, at, part);
  if (!notes) {
    std::fprintf(stderr, "cvtool: the take cannot start: %s\n", notes.error().description().c_str());
    return 1;
  }
  // The flush lets a program reading through a pipe learn the note paths while the take is still
  // running.
  for (const auto& n : *notes) std::printf("note %s\n", package.recordingNote(n.source.id)->c_str());
  std::fflush(stdout);
  // Declared after recorder, so on every return below it is destroyed before the recorder is.
  std::optional<StudioAudio::TakeHearing> hearing;
  if (speech) {
    std::vector<StudioAudio::TakeHearing::Take> takes;
    // The source's file is relative to the package, so it is joined to the package's folder here.
    for (const auto& n : *notes) takes.push_back({n.source.id, package.url / n.source.file});
    hearing.emplace(package, std::move(takes), language, speech->speech);
  }
  // The steady clock keeps the length of the take independent of changes to the system time. With
  // --seconds 0 the loop is skipped and the take is stopped at once.
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::printf("frames %lld %lld\n", static_cast<long long>(recorder->fakeProduced()),
                static_cast<long long>(recorder->state().framesWritten));
    std::fflush(stdout);
  }
  // Taken before stop(), so the reported delay includes the time that stopping itself takes.
  const auto stopping = std::chrono::steady_clock::now();
  auto stopped = recorder->stop();
  if (!stopped) return 1;
  if (hearing) {
    std::vector<VezuveVor::Source> recorded;
    // A take without audio has no edit; store() is then still called, with an empty list.
    if (stopped->edit) recorded = std::get<Edit::Insert>(stopped->edit->value).sources;
    auto stored = hearing->store(recorded);
    if (!stored) {
      std::fprintf(stderr, "cvtool: %s\n", stored.error().description().c_str());
      return 1;
    }
    const double after = std::chrono::duration<double>(std::chrono::steady_clock::now() - stopping).count();
    std::printf("transcript ready %.1f s after the recording stopped\n", after);
    for (const auto& [id, transcript] : *stored) {
      auto bytes = TranscriptCoding::encode(transcript);
      std::printf("transcript %s %s\n", id.value.c_str(), bytes ? bytes->c_str() : "{}");
    }
  }
  if (stopped->edit) {
    auto text = JsonWriter::write(editJson(*stopped->edit), JsonWriter::Layout::pretty);
    std::printf("%s\n", text ? text->c_str() : "{}");
  } else {
    std::printf("no audio\n");
  }
  // Read after stop(), so the count covers the whole take.
  std::printf("dropped %lld\n", static_cast<long long>(recorder->state().dropped));
  if (stopped->lost) std::printf("audio may be missing from the take\n");
  for (const auto at : stopped->changedAt)
    std::printf("another program changed the input's stream at frame %lld; the take went on\n", static_cast<long long>(at));
  if (keep && stopped->edit) {
    // The episode is read only now, so what was saved to it while the take was running is kept
    // when the take is placed.
    auto episode = package.read();
    if (!episode) {
      std::fprintf(stderr, "cvtool: %s\n", episode.error().description().c_str());
      return 1;
    }
    auto placed = episode->applying(*stopped->edit);
    if (!placed) {
      std::fputs("cvtool: the episode refused the take; its notes stay for recovery\n", stderr);
      return 1;
    }
    if (auto saved = package.write(*placed); !saved) {
      std::fprintf(stderr, "cvtool: %s\n", saved.error().description().c_str());
      return 1;
    }
    // The notes go last: if reading, placing or saving fails above, the command returns with them
    // still there, and the take can be recovered from them.
    for (const auto& id : stopped->sources) Recovery::finish(id, package);
  }
  return 0;
}

CommandRegistration reg{Command{"record",
                                "record PACKAGE --track ID... [--at FRAME] [--part ID] [--seconds S] [--keep] "
                                "[--transcribe [--language CODE] [--model MODEL]] (--fake [--play FILE] | DEVICE:CHANNEL...)",
                                &run}};

}  // namespace
}  // namespace record_command
