/*
 * Holds fixed English texts as pointers to string literals, which live as long as the program, so
 * they can be handed out without copying or freeing. The status table is positional: its index is
 * the status minus the lowest status, so status 0 finds "ok" at index 6. A new status needs its
 * text at the matching place, and the range check in cv_status_text must still cover exactly the
 * table.
 */
#pragma once
// Every text the engine itself writes (diagnostics on standard error, status names).
namespace cv::texts {

inline constexpr const char* kNoAudioServer = "cannot connect to the PipeWire audio server (is it running?)";
inline constexpr const char* kNoOutputStream = "cannot create a PipeWire playback stream";
inline constexpr const char* kOutputRefused = "the PipeWire playback stream could not be started";
inline constexpr const char* kNoOutputDevice = "PipeWire has no output device for the playback stream";
inline constexpr const char* kNoCaptureStream = "cannot create a PipeWire capture stream";
inline constexpr const char* kCaptureRefused = "the PipeWire capture stream could not be started";

// cv_status_text, by status from CV_ERR_PERMISSION (-6) to CV_MORE (1).
inline constexpr const char* kStatusTexts[] = {"access refused by the system",
                                               "wrong state for the call",
                                               "argument out of range",
                                               "audio device failure",
                                               "unsupported data format",
                                               "input or output failure",
                                               "ok",
                                               "more to do"};
// Stands in for numbers outside the table, which must not be used as an index.
inline constexpr const char* kUnknownStatus = "unknown status";

}  // namespace cv::texts
