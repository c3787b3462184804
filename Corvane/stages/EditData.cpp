/*
 * Shares the episode, owns the transcript model it makes, and watches the library, which reads
 * null once destroyed.
 */
#include "EditData.hpp"

#include "OpenEpisode.hpp"
#include "SoundLibrary.hpp"

namespace Corvane {

EditData::EditData(std::shared_ptr<OpenEpisode> episode, SoundLibrary* library, QObject* parent)
    : QObject(parent),
      episode_(std::move(episode)),
      library_(library),
      transcript_(std::make_unique<TranscriptData>()) {}

EditData::~EditData() = default;

}  // namespace Corvane
