#pragma once

namespace cv {

// pw_init once per process, from whichever thread first needs PipeWire.
void pipewire_init_once();

}  // namespace cv
