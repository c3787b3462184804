#include "PluginsAhead.hpp"

#include <QLibraryInfo>
#include <QPluginLoader>

namespace Corvane {

const char* const PluginsAhead::files[] = {
    // Every import of QtQuick brings QtQml's, which brings this one.
    "QtQml/WorkerScript/libworkerscriptplugin.so",
    "QtQuick/Window/libquickwindowplugin.so",
    "QtQuick/Shapes/libqmlshapesplugin.so",
    "QtQuick/Layouts/libqquicklayoutsplugin.so",
    nullptr,
};

PluginsAhead::PluginsAhead() {
  if (qEnvironmentVariableIsSet("QML_IMPORT_PATH") || qEnvironmentVariableIsSet("QML2_IMPORT_PATH")) return;
  const QString folder = QLibraryInfo::path(QLibraryInfo::QmlImportsPath) + u'/';
  // Made on this thread: the first thread to make an object is the one Qt takes for the main one.
  for (const char* const* file = files; *file; ++file)
    plugins_.push_back(std::make_unique<QPluginLoader>(folder + QLatin1String(*file)));
  loading_ = std::thread([this] {
    // Loaded as the engine loads them, by the same names: the engine's loading then finds each
    // loaded, and asks the C library for nothing. Held for the life of the program, as the engine
    // holds them.
    for (const auto& plugin : plugins_) plugin->load();
  });
}

PluginsAhead::~PluginsAhead() {
  if (loading_.joinable()) loading_.join();
}

}  // namespace Corvane
