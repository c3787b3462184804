// The engine's version and the names of its statuses.
#include "core/EngineTexts.hpp"
#include "cv_core.h"

#define CV_TEXT(x) #x
// The extra macro level expands the arguments before CV_TEXT quotes them, so 1, 2, 3 become
// "1.2.3" and not the macros' names.
#define CV_VERSION_TEXT(major, minor, patch) CV_TEXT(major) "." CV_TEXT(minor) "." CV_TEXT(patch)

extern "C" const char* cv_version(void) {
  return CV_VERSION_TEXT(CV_VERSION_MAJOR, CV_VERSION_MINOR, CV_VERSION_PATCH);
}

extern "C" const char* cv_status_text(cv_status status) {
  if (status < CV_ERR_PERMISSION || status > CV_MORE) return cv::texts::kUnknownStatus;
  // The lowest status maps to index 0.
  return cv::texts::kStatusTexts[status - CV_ERR_PERMISSION];
}
