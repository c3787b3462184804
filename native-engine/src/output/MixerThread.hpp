#pragma once
// The output engine's "Corvane mixer" thread: mixes ahead into the play rings, prepares
// every change and seek in the other ring, feeds the audition, closes released slots
// and wakes the application. Works without the engine mutex except to take requests.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "output/EngineCore.hpp"
#include "output/Mixer.hpp"

namespace cv {

class MixerThread {
 public:
  explicit MixerThread(cv_engine* engine);
  void run();

  // The parts of one pass (public so that the pass order is plain to read in run()).
  void step();
  void begin_change();
  void fill_audition(PlayRing& ring);
  void close_released();
  void notify(cv_wake_fn wake, void* context);

 private:
  using Shared = std::shared_ptr<const Arrangement>;
  struct News {
    std::int64_t sounding = -1, ready = -1, underruns = -1, takeovers = -1, ends = -1, auditioning = -1,
                 read_errors = -1;
    bool operator==(const News&) const = default;
  };

  void top_up(PlayRing& ring, const Arrangement& arrangement, std::int64_t target);

  cv_engine* engine;
  Mixer mixer;
  std::unique_ptr<float[]> out_buffer;
  std::unique_ptr<float[]> read_buffer;
  Shared arrangement;
  std::uint64_t requested_host = 0;
  std::array<Shared, 2> ring_arrangements;
  int ring = 0;
  bool in_flight = false;
  bool change_wanted = false;
  bool seek_wanted = false;
  std::int64_t seek_frame = 0;
  std::uint64_t seek_id = 0;
  std::uint64_t published = 0;
  std::int64_t margin = 0;
  static constexpr std::int64_t lead_start = 19'200;
  static constexpr std::int64_t lead_max = 96'000;
  std::int64_t lead = lead_start;
  std::int64_t lead_seen = 0;
  static constexpr std::int64_t audition_lead_start = 9'600;
  static constexpr std::int64_t audition_lead_max = 48'000;
  std::int64_t audition_lead = audition_lead_start;
  std::int64_t audition_seen = 0;
  Shared flight_arrangement;
  std::uint64_t flight_requested_host = 0;
  bool flight_seek = false;
  std::int64_t flight_seek_frame = 0;
  std::uint64_t flight_seek_id = 0;
  int flight_ring = 0;
  bool audition_start = false;
  bool audition_active = false;
  std::uint32_t audition_slot = 0;
  std::int64_t audition_from = 0;
  std::int64_t audition_pos = 0;
  float audition_gain = 1.0f;
  News last_news;
  std::vector<std::uint32_t> releases;
  std::vector<std::uint32_t> taken;  // the engine's released list, swapped under the mutex
};

}  // namespace cv
