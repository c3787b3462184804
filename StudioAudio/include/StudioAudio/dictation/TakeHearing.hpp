#pragma once
// The words of a take heard while it is recorded: a thread of its own, below the recorder's
// priority, follows every take file of the take as it grows and hears each one piece by piece, as
// its pauses close the pieces, one piece at a time. The words heard so far are kept durably beside
// the take ("heard-<source>.json", beside its recording note) from the start and after every
// piece, so a take stopped, crashed or killed keeps them, and `resume` hears only the rest when the
// take is recovered.
// When the recording stops, `finish` hears what is left and gives every take's words. A take cut
// short while it was heard (killed while it recorded, or closed before what a stop left was heard)
// is found again by `unfinished` and its words completed and stored by `recover`.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "StudioAudio/dictation/Speech.hpp"
#include "StudioAudio/models/Store.hpp"
#include "VezuveVor/base/DocumentError.hpp"
#include "VezuveVor/base/EntityID.hpp"
#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/document/Source.hpp"
#include "VezuveVor/document/SceneVideo.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"
#include "VezuveVor/words/Transcript.hpp"

namespace StudioAudio {

class TakeHearing {
 public:
  // What is kept beside a take: the words whose middle lies before `to`, and the first frame
  // the next piece hears (it reaches back into the pause before `to`).
  struct Heard {
    std::string language;
    std::int64_t from = 0;
    std::int64_t to = 0;
    std::vector<VezuveVor::TimedWord> words;

    std::string encoded() const;
    // Nothing for bytes that are not such a record (a damaged or a foreign file).
    static std::optional<Heard> decoded(std::string_view bytes);
    bool operator==(const Heard&) const = default;
  };

  // One take of the recording: its source and its file, found beneath the package.
  struct Take {
    VezuveVor::EntityID source;
    std::filesystem::path file;
  };

  // `language` is the code kept with the words, `speech` what hears it (held while hearing).
  TakeHearing(VezuveVor::EpisodePackage package, std::vector<Take> takes, std::string language,
              std::shared_ptr<const Speech> speech);
  ~TakeHearing();
  TakeHearing(const TakeHearing&) = delete;
  TakeHearing& operator=(const TakeHearing&) = delete;

  // The recording stopped with `frames` frames in every take (in take order): the threads
  // end after the piece they hear, the rest is heard now, and each take's words come back,
  // held to its length (none for a take the recogniser could not hear). Blocking; call once.
  std::vector<std::optional<std::vector<VezuveVor::TimedWord>>> finish(const std::vector<std::int64_t>& frames,
                                                                      std::stop_token stop = {});

  // `finish` for the sources a stop recorded (takes of no frame are not among them), then each
  // take's transcript stored in the package, what was kept beside it removed: the transcripts
  // stored, by source. A take that could not be heard keeps what was kept beside it (recovery
  // has none to hear: its note is gone), and a failed write stops at that take.
  using Stored = std::vector<std::pair<VezuveVor::EntityID, VezuveVor::Transcript>>;
  std::expected<Stored, VezuveVor::DocumentError> store(const std::vector<VezuveVor::Source>& recorded,
                                                       std::stop_token stop = {});

  // The words of a take of `frames` frames recovered after an interruption: those kept beside
  // it and the rest heard now; none when nothing was kept beside it or the rest cannot be heard.
  static std::optional<std::vector<VezuveVor::TimedWord>> resume(const VezuveVor::EpisodePackage& package,
                                                                 const VezuveVor::EntityID& source,
                                                                 std::int64_t frames, const Speech& speech,
                                                                 std::stop_token stop = {});
  // The sources of the episode with words kept beside them and no transcript: takes whose hearing
  // was cut short. Where a transcript is stored already (a process killed between storing it and
  // forgetting what was kept), what was kept is forgotten here, never heard over that transcript.
  static std::vector<VezuveVor::Source> unfinished(const VezuveVor::EpisodePackage& package,
                                                   const VezuveVor::Episode& episode);
  // Why the rest of such a take was not stored: it could not be heard (nothing kept, no
  // recogniser for the kept words' language, the take unreadable, the recogniser failed or was
  // stopped), or its transcript could not be written. What was kept stays beside the take.
  struct Unstored {
    enum class Kind { unheard, unwritten };
    Kind kind = Kind::unheard;
    std::string reason;  // empty where there is nothing more to say
  };
  // The rest of a take cut short while it was heard, heard by the best recogniser in `models` for
  // the kept words' language (`resume`), its transcript stored and then what was kept beside it
  // removed: the transcript stored.
  static std::expected<VezuveVor::Transcript, Unstored> recover(const VezuveVor::EpisodePackage& package,
                                                                const VezuveVor::Source& source,
                                                                const Models::Store& models, std::stop_token stop = {});
  // What is kept beside a take, or none where nothing (or something unreadable) is kept.
  static std::optional<Heard> kept(const VezuveVor::EpisodePackage& package, const VezuveVor::EntityID& source);
  // The transcript a take's words make, as the studio stores it for the take's source.
  static VezuveVor::Transcript transcript(std::string language, std::vector<VezuveVor::TimedWord> words);
  // Removes what was kept beside a take once its transcript is stored, and the temporary file a
  // process killed while writing it left.
  static void forget(const VezuveVor::EpisodePackage& package, const VezuveVor::EntityID& source);

 private:
  struct Track;
  struct Shared;
  static void listen(std::stop_token stop, std::shared_ptr<Shared> shared);

  std::shared_ptr<Shared> shared_;
  std::jthread listener_;  // hears the tracks while the take records
};

}  // namespace StudioAudio
