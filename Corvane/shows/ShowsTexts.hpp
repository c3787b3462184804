/*
 * Holds the English wording of the show store's notices, the onboarding card and the brand kit's
 * problems as plain UTF-8 literals. StudioSetup turns the notices into QStrings with fromUtf8,
 * which the curly quotes need, and fills %1 with the name of the file kept aside.
 */
#pragma once

namespace Corvane::ShowsTexts {

// The show store's own notices.
inline constexpr const char* keptAside =
    "Your shows file couldn't be read, so it was kept aside as “%1” and a new one started.";
// StudioSetup::save() compares the current problem with this exact text to know whether a later
// good save may clear it, so no other notice may share the wording.
inline constexpr const char* notSaved = "Your shows couldn't be saved. The last changes are kept until Corvane quits.";
// Reported at a save, not at loading, while the damaged file still lies under its own name.
inline constexpr const char* notSavedAside =
    "Your shows couldn't be saved, because the damaged shows file couldn't be kept aside.";

// Where the library folder, which holds the shows file, cannot be opened or made.
inline constexpr const char* folderUnavailable = "The Corvane folder in Music can't be opened.";

// The show onboarding card.
inline constexpr const char* choiceTitle = "Who's on your show?";
inline constexpr const char* choiceLead = "We'll set up the studio around it. You can change it per episode.";
inline constexpr const char* nameLabel = "Show name";
inline constexpr const char* namePrompt = "Your show's name";
inline constexpr const char* nameMissing = "Name your show";
inline constexpr const char* soloTitle = "Just me";
inline constexpr const char* soloDetail = "Talking points, record in parts, edit by text";
inline constexpr const char* soloTag = "Most podcasters start here";
inline constexpr const char* cohostTitle = "Me and a co-host";
inline constexpr const char* cohostDetail = "Two voices, each on its own track";
inline constexpr const char* guestsTitle = "Me and guests";
inline constexpr const char* guestsDetail = "Interviews in the room, or bring in each person's recording";
// The length is spelled out in the sentence, so it doesn't follow a change to the check itself.
inline constexpr const char* nextStep = "Next: a 20-second sound check.";
inline constexpr const char* cancel = "Cancel";
inline constexpr const char* continueTitle = "Continue";

// The card in its place where the library folder can't be opened; its title is the library's
// own sentence.
inline constexpr const char* folderLead =
    "Your shows and episodes are kept in that folder. Choose another folder to keep them in.";
inline constexpr const char* chooseFolder = "Choose another folder…";
// The word "either" only makes sense after folderUnavailable has been shown.
inline constexpr const char* chosenUnavailable = "The folder you chose can't be opened either. Choose another one.";

// The brand kit's problems.
inline constexpr const char* soundsBeingMade = "The studio's sounds are still being made. Try again in a moment.";
inline constexpr const char* soundUnreadable = "This sound can't be read.";
inline constexpr const char* noOutput = "No sound output is available. Connect speakers or headphones.";
// Names the formats to try, so it has to stay in step with what can be read.
inline constexpr const char* musicUnreadable = "This file can't be read. Try a WAV, AIFF, M4A or MP3 file.";
inline constexpr const char* musicNotKept = "The file couldn't be kept with your shows. Check that the disk has room.";

}  // namespace Corvane::ShowsTexts
