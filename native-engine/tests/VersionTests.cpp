// The engine's version and status texts.
#include <gtest/gtest.h>

#include <string>

#include "cv_core.h"

// Checks that the version text is the three version macros joined by dots, and that each listed
// status has its exact text, with 2, -7 and INT32_MIN giving the unknown one.
TEST(Version, NamesTheVersionAndEveryStatus) {
  EXPECT_EQ(std::string(cv_version()), std::to_string(CV_VERSION_MAJOR) + "." + std::to_string(CV_VERSION_MINOR) + "." +
                                           std::to_string(CV_VERSION_PATCH));
  const struct {
    cv_status status;
    const char* text;
  } cases[] = {{CV_OK, "ok"},
               {CV_MORE, "more to do"},
               {CV_ERR_IO, "input or output failure"},
               {CV_ERR_FORMAT, "unsupported data format"},
               {CV_ERR_DEVICE, "audio device failure"},
               {CV_ERR_ARGUMENT, "argument out of range"},
               {CV_ERR_STATE, "wrong state for the call"},
               {CV_ERR_PERMISSION, "access refused by the system"},
               {2, "unknown status"},
               {-7, "unknown status"},
               {INT32_MIN, "unknown status"}};
  // The comparison is by characters, not pointers; the printed code tells apart the cases that
  // share a text.
  for (const auto& c : cases) EXPECT_STREQ(cv_status_text(c.status), c.text) << c.status;
}
