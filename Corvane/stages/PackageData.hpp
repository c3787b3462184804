#pragma once

#include "StudioSetup.hpp"
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <memory>
#include <optional>

namespace Corvane {

class OpenEpisode;

// The package stage's model over the open episode, with the show store and the episode's
// number in its show. Covers, titles, notes and chapters come with the package stage.
class PackageData : public QObject {
  Q_OBJECT
 public:
  PackageData(std::shared_ptr<OpenEpisode> episode, StudioSetup* setup, std::optional<std::int64_t> number,
              QObject* parent = nullptr);
  ~PackageData() override;

  const std::shared_ptr<OpenEpisode>& episode() const { return episode_; }
  StudioSetup* setup() const { return setup_; }
  std::optional<std::int64_t> number() const { return number_; }

 private:
  std::shared_ptr<OpenEpisode> episode_;
  QPointer<StudioSetup> setup_;
  std::optional<std::int64_t> number_;
};

}  // namespace Corvane
