#pragma once

#include <functional>
#include <future>
#include <thread>

namespace Corvane {

// The X display's OpenGL driver, set up on a thread of its own while the studio makes its objects.
//
// The first frame buffer configuration asked of an X display loads its OpenGL driver and sets it
// up for the display: for Mesa's software driver about 24 ms. Qt Quick asks for one on the main
// thread as the window is made, so the window's loading waited for it. Asked here as soon as the
// application's display is open, it is done or under way by then, and the window's own request
// only takes what it set up (the driver guards the display's set-up with a lock of its own).
//
// The same thread then asks the driver what Qt Quick's own check would learn from a throwaway
// context made on the main thread as the window is made: whether its scene graph may draw on a
// thread of its own. And it makes and drops one context itself, so that what a driver sets up
// for its first context is done before the render thread makes the window's.
//
// Nothing is started where the application is not on X or its scene graph does not draw with
// OpenGL.
class DriverAhead {
 public:
  // Nothing starts until `start`.
  DriverAhead();
  // Waits until the set-up is done: the display it uses closes with the application.
  ~DriverAhead();
  DriverAhead(const DriverAhead&) = delete;
  DriverAhead& operator=(const DriverAhead&) = delete;

  // Whether the driver is one Qt Quick's check lets draw on the scene graph's own thread: a Mesa
  // driver of version 17 or later whose renderer is not Chromium's. False where the driver cannot
  // say so without a context, or nothing was started. Waits for the driver's loading, which the
  // window's making waits for anyway, running `meanwhile` about every fifth of a millisecond.
  bool drawsOnRenderThread(const std::function<void()>& meanwhile = {});

  // Starts the set-up, once the application object is made; the answer starts it if nothing did.
  //
  // While the driver's library loads (about 15 ms), the C library holds the lock that any other
  // thread's library loading, and the making of a thread, waits for: start it once the threads
  // start-up makes before the window are made.
  void start();

 private:
  std::promise<bool> answer_;
  std::shared_future<bool> answered_;
  std::thread setUp_;
  bool started_ = false;
};

}  // namespace Corvane
