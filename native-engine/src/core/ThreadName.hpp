#pragma once
// Names the calling thread, cut to the 15 bytes Linux keeps ("Corvane fake input" runs
// as "Corvane fake in").

namespace cv {

void name_thread(const char* name);

}  // namespace cv
