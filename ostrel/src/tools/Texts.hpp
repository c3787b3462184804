/*
 * Holds the tools' wording as compile-time views of string literals, which stay valid for the
 * whole run. Plain entries are used as they are, while entries with "{}" are templates for fill.
 * Values are matched to placeholders by position alone, so moving, adding or removing a
 * placeholder also means changing the value list at its callers.
 */
#pragma once
// Every text that the tool box, the engine's tools and the tool server give to agents and people.
// Templates use "{}" placeholders, filled in order by tools::fill.
#include <string>
#include <string_view>
#include <initializer_list>

namespace ostrel::tools::text {

// Tool box
inline constexpr std::string_view stopped = "The turn was stopped.";
// Speaks to the agent about the person, so that a refusal ends in an explanation and not in a
// second attempt.
inline constexpr std::string_view refused =
    "The person did not allow this. Do not try it another way; say what you wanted to do and why.";
inline constexpr std::string_view askConfirm = "This session asks before each command and each change.";
inline constexpr std::string_view askNoSandbox = "This machine has no sandbox to hold a command in.";
inline constexpr std::string_view noSuchTool = "There is no tool named {}.";
inline constexpr std::string_view helperInHelper = "A helper starts no helpers: do the task yourself.";
inline constexpr std::string_view helperNeedsTask = "helper needs a task";

// Tool descriptions
inline constexpr std::string_view sharedPath = "A path in the work folder.";
// The descriptions tell the agent how a tool behaves and which arguments it takes, so a change to
// a tool's behaviour has to be made in its description too.
inline constexpr std::string_view readDescription =
    "Reads a text file of the work folder. Give offset (a line number, from 1) and limit to read a part of a long file.";
// The trailing slash is added in list, before the names are sorted.
inline constexpr std::string_view listDescription =
    "Lists a folder of the work folder: its files, and its folders with a trailing slash.";
inline constexpr std::string_view searchDescription =
    "Searches the work folder's files for a regular expression, leaving out what its .gitignore does. Answers with path:line: text for each match.";
inline constexpr std::string_view searchPattern = "A regular expression.";
inline constexpr std::string_view searchPath = "A file or folder to search in; the whole work folder when left out.";
inline constexpr std::string_view searchGlob = "Only files whose path matches, like *.py or src/**/*.ts.";
// The names `old`, `new` and `all` are the first spellings that edit looks for. Its refusal of
// several matches without all keeps the "exactly once" promised here.
inline constexpr std::string_view editDescription =
    "Changes a file by replacing text: `old` must be in the file exactly once, as it is there (read the file first), and `new` takes its place. Set all to true to replace every occurrence.";
inline constexpr std::string_view writeDescription =
    "Writes a whole file, making it and its folders when they are not there. For a change to an existing file, prefer edit.";
// Takes three values in order: a sentence about the sandbox, the default seconds and the largest
// number of seconds. The first gap already has a space on both sides, so its value should be a
// full sentence without outer spaces.
inline constexpr std::string_view shellDescription =
    "Runs a shell command in the work folder and answers with its exit code and what it printed. {} It ends after `timeout` seconds ({} unless given, {} at most), with everything it started: nothing keeps running in the background.";
// This sentence and the two sandbox sentences after it are shaped for the first gap of
// shellDescription.
inline constexpr std::string_view shellNoSandbox =
    "This machine has no sandbox, so the person is asked before each command.";
inline constexpr std::string_view shellSandboxNetwork =
    "It runs in a sandbox: it can change files only in the work folder and the temporary folders.";
// Differs from the sentence before it just in the clause about the network.
inline constexpr std::string_view shellSandboxOffline =
    "It runs in a sandbox: it can change files only in the work folder and the temporary folders, and it reaches no network.";
inline constexpr std::string_view shellTimeout = "Seconds.";
inline constexpr std::string_view helperDescription =
    "Hands a bounded task to a helper: another agent that works in the same folder with the same tools, starts with nothing of this conversation, and reports back when it is done. Say in `task` everything it needs to know. Good for work that stands by itself (a search across the code, a review, a change in one place); one at a time.";

// File tools
inline constexpr std::string_view pathNeeded = "a path is needed";
inline constexpr std::string_view outside = "{} is outside the work folder";
inline constexpr std::string_view readNeedsPath = "read needs a path";
inline constexpr std::string_view searchNeedsPattern = "search needs a pattern";
// edit also accepts file_path, file and filename, but the message names the main spelling alone.
inline constexpr std::string_view editNeedsPath = "edit needs a path";
inline constexpr std::string_view editNeedsOld = "edit needs `old`, the text to replace";
inline constexpr std::string_view editNeedsNew = "edit needs `new`, the text to put there";
inline constexpr std::string_view writeNeedsPath = "write needs a path";
inline constexpr std::string_view writeNeedsContent = "write needs the file's content";
inline constexpr std::string_view notThere = "{} is not there";
inline constexpr std::string_view isFolderList = "{} is a folder: list it";
// Takes the path, then the reason.
inline constexpr std::string_view couldNotRead = "{} could not be read: {}";
inline constexpr std::string_view notText = "{} is not text ({} bytes)";
inline constexpr std::string_view linesHeader = "[lines {}-{} of {}]\n{}";
// list gives this both when the folder cannot be opened and when its entries cannot be read, with
// the path as the agent wrote it.
inline constexpr std::string_view notAFolder = "{} is not a folder that is there";
// list answers with this as a success, so a folder without entries to show does not produce a
// blank answer.
inline constexpr std::string_view empty = "(empty)";
// The leading line break puts the note on its own line after the last name; list fills in the
// number of names it dropped.
inline constexpr std::string_view andMore = "\n… and {} more";
inline constexpr std::string_view badPattern = "{} is not a regular expression: {}";
inline constexpr std::string_view badGlob = "{} is not a glob: {}";
inline constexpr std::string_view noMatches = "no matches";
inline constexpr std::string_view moreMatches = "\n… more than {} matches: narrow the pattern or the path";
inline constexpr std::string_view gitsOwn = "{} is git's own and is not written here";
// edit compares the two texts before it opens the file, so this comes back even when the file does
// not exist.
inline constexpr std::string_view sameTexts = "`old` and `new` are the same";
// edit uses this one wording for a file that cannot be opened, cannot be read or is not valid
// UTF-8.
inline constexpr std::string_view notTextFile = "{} is not a text file that is there: write makes a new file";
inline constexpr std::string_view oldEmpty =
    "`old` is empty: give the text to replace, or use write for the whole file";
inline constexpr std::string_view oldMissing =
    "`old` is not in {}: read the file and give the text exactly as it is there";
// The path comes first and the count second: "a.txt" and "3" give "`old` is in a.txt 3 times".
inline constexpr std::string_view oldAmbiguous =
    "`old` is in {} {} times: give more of the text around it, or set all to true";
// The third value is the plural ending, "s" or nothing: "edited a.txt (1 replacement)" or "edited
// a.txt (3 replacements)".
inline constexpr std::string_view edited = "edited {} ({} replacement{})";
inline constexpr std::string_view isFolder = "{} is a folder";
inline constexpr std::string_view folderNotMade = "{}'s folder could not be made: {}";
// edit fills this with the path as given and the text from errorText.
inline constexpr std::string_view couldNotWrite = "{} could not be written: {}";
inline constexpr std::string_view wrote = "wrote {} ({} bytes)";
// The system text given when a path names something that is not a plain file (a pipe, a device).
inline constexpr std::string_view notRegular = "it is not a regular file";

// Shell tool
inline constexpr std::string_view shellNeedsCommand = "shell needs a command";
inline constexpr std::string_view couldNotStart = "The command could not start: {}";
inline constexpr std::string_view statusStopped = "stopped with the turn";
inline constexpr std::string_view statusTimedOut = "ended after {} seconds without finishing";
inline constexpr std::string_view statusSignal = "ended by a signal";
inline constexpr std::string_view statusExit = "exit {}";
// Has a line break at each end, so between two pieces of output it stands on a line of its own.
inline constexpr std::string_view leftOut = "\n… ({} characters left out) …\n";

// Tool server
inline constexpr std::string_view methodNotFound = "Method not found";

// Fills the "{}" placeholders of a template in order; surplus placeholders stay as they are.
std::string fill(std::string_view pattern, std::initializer_list<std::string_view> values);

}  // namespace ostrel::tools::text
