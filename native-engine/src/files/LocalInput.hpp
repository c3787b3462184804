#pragma once
// Opens a local media file's container through FFmpeg with the engine's rules: the file
// protocol only, a "file:" URL (a colon in a name cannot pick another protocol) and only
// the demuxers of plain audio and movie containers, so playlists, concat lists, image
// sequences and text files are refused instead of being followed to other files.
#include <sys/stat.h>

#include "cv_core.h"

struct AVFormatContext;

namespace cv {

// The container of a regular file: CV_OK with *format set (the caller closes it with
// avformat_close_input), CV_ERR_IO for a missing file, CV_ERR_FORMAT for anything else.
cv_status open_local_input(const char* path, AVFormatContext** format);

}  // namespace cv
