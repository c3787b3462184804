// The isolation job: lead-in, warm-up, restarts on latency changes, trimming and the
// acceptance of the measured delay, with scripted fake units and with the real isolator.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>

#include "IsolationMeasures.hpp"
#include "SignalSupport.hpp"
#include "TakeSupport.hpp"
#include "cv_caf.h"
#include "cv_isolate.h"
#include "voice/IsolateJob.hpp"

namespace {

using cvsig::Signal;

// A unit that delays its input by its current latency and follows a script: the
// latency it reports after a given number of renders.
class FakeUnit final : public cv::IsolationUnit {
 public:
  // Entries must be in rising order of renders, because only the front of the script is ever
  // examined.
  struct Change {
    int afterRenders;
    std::int64_t latency;
  };
  FakeUnit(std::int64_t latency, bool fixed, std::vector<Change> script = {})
      : latency_(latency), fixed_(fixed), script_(std::move(script)) {}

  // A due change takes effect here and not in render, so the reported latency and the real delay
  // change together, at the moment the job asks. If several entries are due at once, the last one
  // wins.
  bool latency(double& seconds) override {
    while (!script_.empty() && renders_ >= script_.front().afterRenders) {
      latency_ = script_.front().latency;
      script_.erase(script_.begin());
    }
    seconds = static_cast<double>(latency_) / 48000.0;
    return true;
  }
  bool fixedLatency() const override { return fixed_; }
  bool render(double, std::uint32_t frames, float* output, Pull pull, void* context) override {
    std::vector<float> in(frames);
    pull(context, in.data(), frames);
    // The line keeps the newest sample and the latency_ samples before it, so its front is the
    // input from latency_ frames ago. With a latency of 300 the first 300 outputs are 0 and input
    // frame 0 leaves at frame 300. After a rise in latency the output is silent until the line has
    // filled up again; after a fall the surplus is dropped.
    for (std::uint32_t i = 0; i < frames; ++i) {
      line_.push_back(in[i]);
      while (static_cast<std::int64_t>(line_.size()) > latency_ + 1) line_.pop_front();
      output[i] = static_cast<std::int64_t>(line_.size()) == latency_ + 1 ? line_.front() : 0.0f;
    }
    ++renders_;
    return true;
  }
  int renders_ = 0;

 private:
  std::int64_t latency_;
  bool fixed_;
  std::vector<Change> script_;
  std::deque<float> line_;
};

// Time moves on by a fixed step at each reading and sleeping only counts, so waits pass without
// real delay. The functions handed out hold a pointer to this object, which must outlive the job;
// the tests declare it first for that reason.
struct FakeClock {
  std::uint64_t now = 0;
  int sleeps = 0;
  cv::IsolateClock clock() {
    return {[this] { return now += 50'000'000; }, [this](int) { ++sleeps; }};
  }
};

using cviso::read_take;

// Pink noise whose gain swings between 1 and 9, with 2.6 peaks a second, so that it has loud and
// quiet stretches like speech. The same seed gives the same take.
Signal speechlike(double seconds, unsigned seed) {
  Signal s = cvsig::pink(seconds, -40, 1, seed);
  for (std::size_t i = 0; i < s.samples.size(); ++i)
    s.samples[i] *= static_cast<float>(1.0 + 8.0 * std::pow(std::sin(i * 2 * M_PI / 48000.0 * 1.3), 2));
  return s;
}

// What a run left behind: the last status, the progress after each step that did not fail, and the
// job's own counts.
struct Run {
  cv_status last = 99;
  std::vector<std::int64_t> progress;
  std::uint32_t restarts = 0;
  std::int64_t latency = 0;
};

// Steps the job until it returns anything but CV_MORE. The cap on steps turns a job that never
// ends into a failed check, as the last status then stays CV_MORE. Progress is taken only from
// statuses of 0 or more, because a failed step need not have set it.
Run run_job(cv::IsolateJob& job, std::uint32_t budget = 20000) {
  Run r;
  for (int i = 0; i < 100000; ++i) {
    std::int64_t done = -1;
    r.last = job.step(budget, &done);
    if (r.last >= 0) r.progress.push_back(done);
    if (r.last != CV_MORE) break;
  }
  r.restarts = job.restarts();
  r.latency = job.unitLatency();
  return r;
}

}  // namespace

TEST(IsolationPrelude, MirrorsTheHeadOfTheTake) {
  // With nothing to mirror, the 12,000 frames are silence.
  EXPECT_EQ(cv::isolation_prelude({}, {}), std::vector<float>(12000, 0.0f));
  // The first argument is put in front unchanged, giving 2 + 12,000 frames; a head of one frame
  // can only repeat itself.
  const auto one = cv::isolation_prelude({0.5f, 0.25f}, {0.75f});
  ASSERT_EQ(one.size(), 12002u);
  EXPECT_EQ(one[0], 0.5f);
  EXPECT_TRUE(std::all_of(one.begin() + 2, one.end(), [](float v) { return v == 0.75f; }));
  // The mirror needs 12,001 frames because it leaves out frame 0: it runs 12000, 11999, ... 1, and
  // the take then goes on with 0, so the join neither repeats a frame nor jumps.
  std::vector<float> head(12001);
  for (std::size_t i = 0; i < head.size(); ++i) head[i] = static_cast<float>(i);
  const auto long_ = cv::isolation_prelude({}, head);
  EXPECT_EQ(long_.front(), 12000.0f);
  EXPECT_EQ(long_.back(), 1.0f);
  // Three frames mirror back and forth with period 4: ... 1 2 1 0 1 2 1 (ending before 0).
  const auto three = cv::isolation_prelude({}, {0, 1, 2});
  EXPECT_EQ(std::vector<float>(three.end() - 4, three.end()), (std::vector<float>{0, 1, 2, 1}));
}

TEST(IsolationJob, LeadInIsTheQuietestSecondTheOpeningThenTheLoudest) {
  // Five seconds whose fourth is 40 dB quieter and whose second is 10 dB louder.
  Signal take = cvsig::pink(5.0, -30, 1, 4);
  // Index 144,000 starts the fourth second and 48,000 the second one. A factor of 0.01 is -40 dB
  // and 3.16 is about +10 dB, which leaves no doubt about which second is quietest and which is
  // loudest.
  for (std::size_t i = 0; i < take.samples.size(); ++i) {
    if (i >= 144000 && i < 192000) take.samples[i] *= 0.01f;
    if (i >= 48000 && i < 96000) take.samples[i] *= 3.16f;
  }
  cvtest::TempDir dir;
  ASSERT_TRUE(cvtake::write_take(dir / "take.caf", take));
  FakeClock clock;
  cv_status status = 99;
  auto job = cv::IsolateJob::begin((dir / "take.caf").c_str(), (dir / "out.caf").c_str(),
                                   std::make_unique<FakeUnit>(64, true), clock.clock(), status);
  ASSERT_NE(job, nullptr);
  // The probe starts where the loudest second of the take does.
  EXPECT_EQ(job->probeStart(), 48000);
  // The quietest second, the take's opening (here all of it), the loudest second and the
  // mirrored head.
  const std::vector<float>& lead = job->prelude();
  ASSERT_EQ(lead.size(), 48000u + take.samples.size() + 48000u + 12000u);
  EXPECT_TRUE(std::equal(lead.begin(), lead.begin() + 48000, take.samples.begin() + 144000));
  EXPECT_TRUE(std::equal(lead.begin() + 48000, lead.begin() + 288000, take.samples.begin(), take.samples.end()));
  const auto rest =
      cv::isolation_prelude(std::vector<float>(take.samples.begin() + 48000, take.samples.begin() + 96000),
                            std::vector<float>(take.samples.begin(), take.samples.begin() + 12001));
  EXPECT_TRUE(std::equal(lead.begin() + 288000, lead.end(), rest.begin(), rest.end()));
  ASSERT_EQ(run_job(*job).last, CV_OK);
  ASSERT_EQ(job->end(true), CV_OK);
  // The comparison is exact: the fake unit only delays, so once the lead-in and the delay are cut
  // off the take must come back sample for sample.
  EXPECT_EQ(read_take(dir / "out.caf"), take.samples);
}

TEST(IsolationJob, FakeUnitsLineUpExactlyWhateverTheirLatency) {
  struct Case {
    const char* name;
    std::int64_t latency;
    bool fixed;
    std::vector<FakeUnit::Change> script;
    std::uint32_t channels;
    cv_status result;
    std::uint32_t restarts;
  };
  // A unit of fixed latency goes without the settling phase, so its scripted changes fall into the
  // output pass and count as restarts; a change during warm-up does not. The fourth change is
  // counted as well before the job gives up, hence 4 restarts with CV_ERR_DEVICE.
  const Case cases[] = {
      {"fixed latency", 300, true, {}, 1, CV_OK, 0},
      {"stereo take", 1000, true, {}, 2, CV_OK, 0},
      {"latency never changes: warm-up runs out its 30 s", 512, false, {}, 1, CV_OK, 0},
      {"latency settles during warm-up", 128, false, {{5, 900}}, 1, CV_OK, 0},
      {"three changes in the output pass restart it", 100, true, {{2, 200}, {5, 300}, {9, 5000}}, 1, CV_OK, 3},
      {"a fourth change ends the job", 100, true, {{2, 200}, {4, 300}, {6, 400}, {8, 500}}, 1, CV_ERR_DEVICE, 4},
  };
  for (const auto& c : cases) {
    cvtest::TempDir dir;
    Signal take = speechlike(2.5, 3);
    if (c.channels == 2) {
      // The right channel is -0.5 times the left, so a job that took one channel instead of the
      // mean of both would be found out: a left sample of 0.4 must give 0.1.
      Signal st{2, {}};
      for (float v : take.samples) {
        st.samples.push_back(v);
        st.samples.push_back(-0.5f * v);
      }
      take = st;
    }
    // Samples are interleaved, so in a stereo take this index is the left sample of that frame.
    take.samples[static_cast<std::size_t>(60000 * c.channels)] = 0.9f;  // a click at frame 60,000
    ASSERT_TRUE(cvtake::write_take(dir / "take.caf", take));
    FakeClock clock;
    cv_status status = 99;
    auto job = cv::IsolateJob::begin((dir / "take.caf").c_str(), (dir / "out.caf").c_str(),
                                     std::make_unique<FakeUnit>(c.latency, c.fixed, c.script), clock.clock(), status);
    ASSERT_NE(job, nullptr) << c.name;
    ASSERT_EQ(status, CV_OK);
    const auto r = run_job(*job);
    EXPECT_EQ(r.last, c.result) << c.name;
    EXPECT_EQ(r.restarts, c.restarts) << c.name;
    // A restart begins the pass again, yet the progress shown to the caller must not go back.
    EXPECT_TRUE(std::is_sorted(r.progress.begin(), r.progress.end())) << c.name;
    // A job that failed can still be ended without keeping its result, and its partial output has
    // to be gone afterwards.
    if (c.result != CV_OK) {
      EXPECT_EQ(job->end(false), CV_OK);
      EXPECT_FALSE(std::filesystem::exists(dir / "out.caf")) << c.name;
      continue;
    }
    EXPECT_EQ(r.progress.back(), take.frames()) << c.name;
    // The delay the job measured in the audio must agree with the latency the unit last reported,
    // even after several changes.
    EXPECT_EQ(job->delay(), r.latency) << c.name;
    ASSERT_EQ(job->end(true), CV_OK) << c.name;
    const auto out = read_take(dir / "out.caf");
    ASSERT_EQ(static_cast<std::int64_t>(out.size()), take.frames()) << c.name;
    // Being off by a single frame would already fail here. ASSERT stops at the first wrong frame
    // instead of reporting up to 120,000 of them.
    for (std::int64_t k = 0; k < take.frames(); ++k) {
      const float expected =
          c.channels == 1
              ? take.samples[static_cast<std::size_t>(k)]
              : (take.samples[static_cast<std::size_t>(2 * k)] + take.samples[static_cast<std::size_t>(2 * k + 1)]) *
                    0.5f;
      ASSERT_EQ(out[static_cast<std::size_t>(k)], expected) << c.name << " frame " << k;
    }
    // Without a fixed latency or any change the job has to wait for one, and that wait must go
    // through the clock it was given.
    if (!c.fixed && c.script.empty()) {
      EXPECT_GT(clock.sleeps, 0) << c.name;
    }
  }
}

TEST(IsolationJob, EndingEarlyAndBadTakes) {
  cvtest::TempDir dir;
  ASSERT_TRUE(cvtake::write_take(dir / "take.caf", speechlike(1.0, 2)));
  cv_status status = 99;
  // An unfinished job cannot be kept: asking for it gives CV_ERR_STATE, and the output is removed
  // just as when it is discarded. The second round reuses the same output path.
  for (bool keep : {false, true}) {
    cv_isolate* job = cv_isolate_begin((dir / "take.caf").c_str(), (dir / "out.caf").c_str(), nullptr, &status);
    ASSERT_NE(job, nullptr);
    std::int64_t done = 0;
    EXPECT_EQ(cv_isolate_step(job, 4096, &done), CV_MORE);
    EXPECT_TRUE(std::filesystem::exists(dir / "out.caf"));
    EXPECT_EQ(cv_isolate_end(job, keep), keep ? CV_ERR_STATE : CV_OK);
    EXPECT_FALSE(std::filesystem::exists(dir / "out.caf"));
  }
  EXPECT_EQ(cv_isolate_end(nullptr, true), CV_ERR_ARGUMENT);
  cvtest::write_bytes(dir / "text.caf", {'h', 'e', 'l', 'l', 'o'});
  // A take that is missing and one that is no CAF file give the same status, and neither may leave
  // an output behind.
  for (const std::string& bad : {dir / "missing.caf", dir / "text.caf"}) {
    status = 99;
    EXPECT_EQ(cv_isolate_begin(bad.c_str(), (dir / "o.caf").c_str(), nullptr, &status), nullptr);
    EXPECT_EQ(status, CV_ERR_FORMAT);
    EXPECT_FALSE(std::filesystem::exists(dir / "o.caf"));
  }
}

TEST(IsolationJob, EmptyAndShortTakes) {
  // All three takes are shorter than the 12,000 mirrored frames and than the one-second windows of
  // the lead-in. The output must still have exactly as many frames as the take, even none.
  for (std::int64_t frames : {0, 1, 5000}) {
    cvtest::TempDir dir;
    Signal take{1, std::vector<float>(static_cast<std::size_t>(frames), 0.3f)};
    ASSERT_TRUE(cvtake::write_take(dir / "take.caf", take));
    cv_status status = 99;
    std::int64_t count = -1;
    cv_isolate* job = cv_isolate_begin((dir / "take.caf").c_str(), (dir / "out.caf").c_str(), &count, &status);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(count, frames);
    // Starting from -1 shows that progress is really set to 0 for the empty take.
    std::int64_t done = -1;
    cv_status st = CV_MORE;
    while (st == CV_MORE) st = cv_isolate_step(job, 65536, &done);
    EXPECT_EQ(st, CV_OK);
    EXPECT_EQ(done, frames);
    EXPECT_EQ(cv_isolate_step(job, 65536, &done), CV_OK);  // nothing more to do
    EXPECT_EQ(cv_isolate_end(job, true), CV_OK);
    EXPECT_EQ(read_take(dir / "out.caf").size(), static_cast<std::size_t>(frames));
  }
}

TEST(IsolationJob, RealIsolatorKeepsTheTakeInStep) {
  const Signal speech = cvtake::speech("Every click and every word must stay exactly where it was in the take.");
  if (speech.samples.empty()) GTEST_SKIP() << "espeak-ng is not installed";
  cvtest::TempDir dir;
  Signal take = speech;
  // Noise as long as the speech gives the isolator something to remove, which is why the result is
  // compared by correlation and not sample by sample.
  const Signal noise = cvsig::pink(static_cast<double>(take.frames()) / 48000.0, -35, 1, 8);
  for (std::size_t i = 0; i < take.samples.size(); ++i) take.samples[i] += noise.samples[i];
  const std::size_t click = take.samples.size() / 3;
  take.samples[click] = 0.95f;
  ASSERT_TRUE(cvtake::write_take(dir / "take.caf", take));
  cv_status status = 99;
  cv_isolate* job = cv_isolate_begin((dir / "take.caf").c_str(), (dir / "clean.caf").c_str(), nullptr, &status);
  ASSERT_NE(job, nullptr);
  std::int64_t done = 0, last = 0;
  cv_status st = CV_MORE;
  while ((st = cv_isolate_step(job, 65536, &done)) == CV_MORE) {
    EXPECT_GE(done, last);
    last = done;
  }
  ASSERT_EQ(st, CV_OK);
  ASSERT_EQ(cv_isolate_end(job, true), CV_OK);
  const auto out = read_take(dir / "clean.caf");
  ASSERT_EQ(out.size(), take.samples.size());
  // The output correlates best with the take at lag 0.
  auto correlation = [&](long lag) {
    double sum = 0;
    // Leaving out 5,000 samples at each end keeps the shifted index inside the take for every lag
    // tried, up to 64 either way.
    for (std::size_t i = 5000; i + 5000 < out.size(); ++i)
      sum += double(out[i]) * take.samples[static_cast<std::size_t>(static_cast<long>(i) + lag)];
    return sum;
  };
  const double at0 = correlation(0);
  // Lag 0 has to beat even a shift of one sample to either side.
  for (long lag : {-64L, -8L, -1L, 1L, 8L, 64L}) EXPECT_GT(at0, correlation(lag)) << lag;
  // The click of 0.95 may be weakened or change sign, but it must still stand at its own sample.
  EXPECT_GT(std::fabs(out[click]), 0.2f);
}
