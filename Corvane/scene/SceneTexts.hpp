/*
 * Keeps the wording of the scene video tab apart from the code that picks it. Fixed sentences are
 * inline constants, one object shared by the sources that include them; sentences with a number, a
 * folder or a clock are small functions that fill in %1 and %2. The table at the end pairs a key
 * with its UTF-8 text. showSavedTitle() walks it from the top and takes the first match, so a
 * second row under the same key would not be reached, and a key that is missing gives an empty
 * title.
 */
#pragma once

#include <QString>
#include <utility>

// The texts people and the Producer read on the scene video tab.
namespace Corvane::SceneTexts {

// Writing the script.
inline const QString askedFirst = QStringLiteral("Write the script");
inline const QString askedAgain = QStringLiteral("Another angle");
// The tool name and the four to six lines are instructions to the Producer, not text for the
// screen, so a change here changes what gets written.
inline const QString prompt = QStringLiteral(
    "Write a scene video script from this episode: read the transcript, find the strongest tension in it, and call "
    "write_scene once with four to six short lines, about 20 to 30 seconds read aloud: a hook first that stops someone "
    "scrolling, then what pays it off, and last a line that names the show and this episode.");
// Begins with a space so that it can follow the prompt directly; promptEnd does the same.
inline const QString promptAgain = QStringLiteral(
    " Take another angle than the script there is (read it with read_scene): a different tension, a different hook.");
inline const QString promptEnd = QStringLiteral(" Then tell the person in one sentence what the script turns on.");

// The length tag: "About 12 s · vertical", "11 s · vertical".
inline QString lengthTag(long long seconds, bool recorded) {
  // A script not yet recorded has just an estimate, hence "About"; a recorded one has its real
  // length.
  return (recorded ? QStringLiteral("%1 s · vertical") : QStringLiteral("About %1 s · vertical")).arg(seconds);
}

// The recorder.
inline const QString noMicrophone = QStringLiteral("Recording needs a microphone. Connect one, then try again.");
// done() shows this for a take with some frames but fewer than 48000. One with no frames shows
// nothing.
inline const QString tooShort = QStringLiteral("That reading was too short to keep. Record it again.");
// Stored as the name of the voice's source, so a new wording reaches new takes and not those
// already recorded.
inline const QString voiceName = QStringLiteral("Scene video");
inline const QString unheard = QStringLiteral(
    "Dictation on this computer didn't hear the words, so the video has no captions. Record it again to try.");

// Making.
inline const QString videoName = QStringLiteral("Scene video");
// Both values go into one arg() call, which replaces the markers in a single pass: a folder named
// "a%2b" keeps its name. Two chained calls would put the size into it.
inline QString savedIn(const QString& folder, const QString& size) {
  return QStringLiteral("Scene video saved in %1: %2, with captions burned in.").arg(folder, size);
}
// The table below holds the same sentence under the key makeFailed; the two have to change
// together.
inline const QString makeFailed = QStringLiteral("The scene video couldn't be made. Make it again to try.");
inline QString recorded(const QString& clock) { return QStringLiteral("Recorded · %1").arg(clock); }

// The phone's note.
inline const QString playingNote = QStringLiteral("Playing with your voice and captions");
inline QString voiceNote(const QString& clock) { return QStringLiteral("Your voice · %1 · click to play").arg(clock); }
inline const QString recordNote = QStringLiteral("Record it to hear it with the captions");

// The drawn-art job.
inline const QString untitled = QStringLiteral("Untitled episode");
inline const QString artNetwork = QStringLiteral("Could not reach Corvane for drawn scenes. Try again in a moment.");
// Shown when the start is answered without ok or without a usable job id. The reason in the answer
// goes to the event, not into this text.
inline const QString artRefused = QStringLiteral("Could not start this job right now. Try again in a moment.");
inline const QString artUnconfigured = QStringLiteral("This cloud generator isn't configured on the server yet.");
// Stands for a job that never reached a final state within the polling, which the tests expect to
// give up after 90 waits.
inline const QString artTimeout = QStringLiteral("That took too long and was stopped.");
// Covers a job that failed without a reason as well as one that is done but brings no items.
inline const QString artFailed = QStringLiteral("Drawing the scenes failed. Try again.");
// Here the job itself succeeded, but not one of its items could be stored.
inline const QString artNotSaved = QStringLiteral("Could not save the drawn scenes. Try again.");
// The flag picks the wording and the count fills %1: 3 without motion gives "3 scenes ready".
inline QString artTag(long long count, bool motion) {
  return (motion ? QStringLiteral("%1 scenes with motion") : QStringLiteral("%1 scenes ready")).arg(count);
}

// The screen's own words, by the key the views read them under.
inline const std::pair<const char*, const char*> shown[] = {
    {"anotherAngle", "Another angle"},
    {"makeVideo", "Make the video"},
    {"planRelease", "Plan the release"},
    {"writingStrip", "The Producer is writing a script from the episode…"},
    {"recordingStrip", "Recording. Each line lights up as you read it; Done when you're through."},
    {"hearingStrip", "Listening back for the captions…"},
    {"makingStrip", "Making the video on this computer, with captions burned in…"},
    {"drawingStrip", "Generating drawn scenes for your script…"},
    {"noScript", "No script yet"},
    {"noTranscript", "Scene videos are written from what was said. Transcribe the episode on Edit first."},
    {"unwritten", "The Producer writes a short script from the whole transcript, with a hook in its first line. You "
                  "read it here, and it goes out over your cover with the captions."},
    {"openEdit", "Open Edit"},
    {"writeScript", "Write the script"},
    {"useExcerpt", "Use top clip excerpt"},
    {"showInFiles", "Show in Files"},
    {"shownInFiles", "Opened in Files"},
    {"filesDidNotOpen", "Files didn\u2019t open"},
    {"makeFailed", "The scene video couldn't be made. Make it again to try."},
    {"linesTitle", "A new script from the episode"},
    {"linesDetail", "Written from the whole transcript, not cut from it. Edit any line before you record."},
    {"behindTitle", "Behind your voice"},
    {"cover", "Episode cover"},
    {"coverDetail", "The cover above your words."},
    {"photo", "My photo"},
    {"photoDetail", "Your photo from Package, on the cover's colours."},
    {"waveform", "Moving waveform"},
    {"waveformDetail", "Your voice as bars that move."},
    {"scenes", "Drawn scenes"},
    {"scenesDetail", "Drawn stills or motion for each line."},
    {"generateStills", "Generate stills"},
    {"redrawStills", "Redraw stills"},
    {"addMotion", "Add motion"},
    {"confirmStills", "Draw a still for each line of the script?"},
    {"confirmMotion", "Draw each line of the script as a moving scene?"},
    {"cancel", "Cancel"},
    {"generate", "Generate"},
    {"drawingMotion", "Generating scene motion…"},
    {"drawingStills", "Drawing scenes for each line…"},
    {"recordIt", "Record it"},
    {"recordAgain", "Record it again"},
    {"captions", "Captions"},
    {"word", "Word by word"},
    {"line", "Full line"},
    {"none", "None"},
    {"compact", "Compact"},
    {"standard", "Standard"},
    {"large", "Large"},
    {"playPreview", "Play the preview"},
};

}  // namespace Corvane::SceneTexts
