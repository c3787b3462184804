#pragma once

#include <thread>

namespace Corvane {

// The X display's OpenGL driver, set up on a thread of its own while the studio makes its objects.
//
// The first frame buffer configuration asked of an X display loads its OpenGL driver and sets it
// up for the display: for Mesa's software driver about 24 ms. Qt Quick asks for one on the main
// thread as the window is made, so the window's loading waited for it. Asked here as soon as the
// application's display is open, it is done or under way by then, and the window's own request
// only takes what it set up (the driver guards the display's set-up with a lock of its own).
// Nothing is started where the application is not on X or its scene graph does not draw with
// OpenGL.
class DriverAhead {
 public:
  // Starts the set-up once the application object is made.
  DriverAhead();
  // Waits until the set-up is done: the display it uses closes with the application.
  ~DriverAhead();
  DriverAhead(const DriverAhead&) = delete;
  DriverAhead& operator=(const DriverAhead&) = delete;

 private:
  std::thread setUp_;
};

}  // namespace Corvane
