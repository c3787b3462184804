#pragma once

#include <memory>
#include <thread>
#include <vector>

class QPluginLoader;

namespace Corvane {

// The plugins of Qt's own QML modules that the window's first screen imports, loaded on a thread
// of their own from the start of the program.
//
// The engine's loader thread loads each imported module's plugin as it reaches the import. The C
// library loads one library at a time, and the display driver's set-up loads Mesa's driver and
// LLVM (about 15 ms) just as the loader reaches its first import, so the window's types waited
// for that. Loaded here first, while the application object is being made, they are there when
// the engine asks for them, and it only takes them.
//
// Nothing is loaded where the QML import path is set by the environment: the engine may then
// load other copies.
class PluginsAhead {
 public:
  PluginsAhead();
  ~PluginsAhead();
  PluginsAhead(const PluginsAhead&) = delete;
  PluginsAhead& operator=(const PluginsAhead&) = delete;

  // The plugins' files under Qt's QML import folder, the first screen's imports.
  static const char* const files[];

 private:
  std::vector<std::unique_ptr<QPluginLoader>> plugins_;
  std::thread loading_;
};

}  // namespace Corvane
