/*
 * Names the calling thread; the buffer's sixteenth byte stays zero and ends a cut name.
 */
#include "core/ThreadName.hpp"

#include <pthread.h>

#include <cstring>

namespace cv {

void name_thread(const char* name) {
  char cut[16] = {};
  std::strncpy(cut, name, 15);
  pthread_setname_np(pthread_self(), cut);
}

}  // namespace cv
