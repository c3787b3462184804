#pragma once

// Where Whisper's words lie in the voice. Its word times drift by a tenth of a second to a second
// or two at the edges of speech, most where a window of the model ends. The voice itself tells
// where speech is: its runs between pauses ("islands", 10 ms frames within 40 dB of the loudest
// and above -60 dBFS, pauses of 0.2 s or more) take the words in order, each run a group of
// consecutive words, found by the least cost of words lying outside their run, with a break
// between runs cheapest after a sentence's end. A run's first word then starts where its voice
// starts and its last word ends where its voice ends; the words between are held within it.
// Audio is 16 kHz mono; times are seconds into it.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace StudioAudio::VoicePlacement {

using Stretch = std::pair<double, double>;
constexpr double secondsPerLetter = 0.068;  // about how long speech takes to say a letter

struct Timed {
  double start = 0, end = 0;
  double breakAfter = 0;    // seconds of misplacement a run ending after it costs
  std::size_t letters = 0;  // its length in bytes with the space before it
};

// Where the words were placed: the voice's runs, and the run each word lies in (empty when the
// words could not be placed).
struct Placement {
  std::vector<Stretch> runs;
  std::vector<std::size_t> runOf;
};

// The level of samples in dB below full scale (-200 for none or silence).
double levelDb(std::span<const float> samples);

// What ending a run of voice after a word costs (seconds of misplacement): nothing after a
// sentence's end, a little after a clause's (a comma, where speakers pause too), most in the middle
// of a clause. Closing quotes and brackets (Whisper quotes a turn of dialogue now and then) do not
// hide the mark before them.
double breakAfter(std::string_view word);

// The runs of voice in 16 kHz audio.
std::vector<Stretch> voiceRuns(std::span<const float> audio);

// Places the words in the voice's runs, moving their times there.
Placement placeInVoice(std::vector<Timed>& words, std::vector<Stretch> voice);

// The stretches of consecutive runs (first and last run) whose voice lasts a second or more
// longer than their words take to say, and half as long again: Whisper sometimes passes over a
// sentence or two of a window, or ends it early. So too a run of a word's length, a second and a
// half apart from any other, that no word was heard in nor began near (`starts`, Whisper's own
// times before they were placed): after a long silence Whisper passes over a short reply
// ("Right.", "Beans."), most of all at a piece's end.
std::vector<std::pair<std::size_t, std::size_t>> underheard(const Placement& placed, std::span<const Timed> words,
                                                            std::span<const double> starts);

// Words Whisper wrote twice over, one right after the other, where the voice they were placed in
// holds them once: its runs last less than three quarters of the time both copies take to say.
// Told to go on while a window's voice lasts, the model says a window's last sentence or two
// again, and the placement squeezed both into the voice of one. Each as the first word of the
// second copy and its length (four words or more, letters and digits compared, not case). So
// too the last words of a sentence (three to eight) written just before the whole sentence, a
// word to three words later, in the voice of one ("at the beginning. But start at the
// beginning,": the model heard a window's last sentence but its start, and the next window
// all of it): each as the first copy's first word and its length.
std::vector<std::pair<std::size_t, std::size_t>> echoes(std::span<const std::string> texts, const Placement& placed,
                                                        std::span<const Timed> words);

// A phrase Whisper wrote over and over in a row in place of speech: three copies or more of a
// phrase of up to 16 words (a single word five or more times), letters and digits compared, not
// case. Speech rarely says a phrase three times running, and where the model does it the voice
// under the copies held other words. Each as its first copy's first word, the phrase's length and
// the copies written.
struct Loop {
  std::size_t first = 0, length = 0, copies = 0;
};
std::vector<Loop> loops(std::span<const std::string> texts);
}  // namespace StudioAudio::VoicePlacement
