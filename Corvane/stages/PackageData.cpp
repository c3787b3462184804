/*
 * Shares the open episode and watches a setup it does not own, so setup() turns null once that is
 * destroyed.
 */
#include "PackageData.hpp"

#include "OpenEpisode.hpp"
#include "StudioSetup.hpp"

namespace Corvane {

PackageData::PackageData(std::shared_ptr<OpenEpisode> episode, StudioSetup* setup, std::optional<std::int64_t> number,
                         QObject* parent)
    : QObject(parent), episode_(std::move(episode)), setup_(setup), number_(number) {}

PackageData::~PackageData() = default;

}  // namespace Corvane

#include "moc_PackageData.cpp"
