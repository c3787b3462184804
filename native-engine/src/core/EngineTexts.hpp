#pragma once
// Every text the engine itself writes (diagnostics on standard error).
namespace cv::texts {

inline constexpr const char* kNoAudioServer = "cannot connect to the PipeWire audio server (is it running?)";
inline constexpr const char* kNoOutputStream = "cannot create a PipeWire playback stream";
inline constexpr const char* kOutputRefused = "the PipeWire playback stream could not be started";
inline constexpr const char* kNoCaptureStream = "cannot create a PipeWire capture stream";
inline constexpr const char* kCaptureRefused = "the PipeWire capture stream could not be started";

}  // namespace cv::texts
