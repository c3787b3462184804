// The window benchmarks' episode: a package opened as the studio opens it, over the engine's fake
// output (no device), with its transcripts read.
#pragma once

#include "OpenEpisode.hpp"

#include <AudioCore/Engine.hpp>

#include <QCoroTask>
#include <QTest>

#include <filesystem>
#include <memory>

namespace FrameRun {

// Nothing when the package cannot be opened or its transcripts are not read within a minute.
inline std::shared_ptr<Corvane::OpenEpisode> openEpisode(const std::filesystem::path& url) {
  using Corvane::OpenEpisode;
  OpenEpisode::useEngines([](std::shared_ptr<AudioCore::Sources> sources, AudioCore::Engine::MainExecutor main) {
    return AudioCore::Engine::fake(std::move(sources), std::move(main));
  });
  std::shared_ptr<OpenEpisode> open;
  QCoro::waitFor([&]() -> QCoro::Task<> {
    open = (co_await OpenEpisode::open(QUrl::fromLocalFile(QString::fromStdString(url.string())), {})).episode;
  }());
  if (!open || !QTest::qWaitFor([&] { return open->transcriptsRead(); }, 60000)) return nullptr;
  return open;
}

}  // namespace FrameRun
