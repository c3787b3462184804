/*
 * Drives a Capture on a fake device through start, a rate change, stop and destruction, then
 * checks how device records become AudioDevice values. The capture tests depend on order: errors
 * are provoked while the capture is idle, recording and stopped, and each gives a different
 * result. Takes go to a temporary folder that is removed when its test ends.
 */
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "TestFolder.hpp"

#include "AudioCore/AudioDevice.hpp"
#include "AudioCore/Capture.hpp"
#include "cv_caf.h"
#include "cv_fakes.h"

namespace {

using AudioCoreTesting::Folder;

namespace fs = std::filesystem;
using AudioCore::AudioError;
using AudioCore::Capture;

TEST(CaptureWrapper, StartStopAndTypedErrors) {
  Folder dir;
  auto capture = Capture::fake(512, 1);
  // Two takes are asked of a capture that has one level, so the start is refused. Neither this nor
  // the io failure below leaves it recording: stop still gives state, and a later start succeeds.
  EXPECT_EQ(
      capture.start({dir.path / "a.caf", dir.path / "b.caf"}, {dir.path / "a.peaks", dir.path / "b.peaks"}).error(),
      AudioError::argument);
  EXPECT_EQ(capture.stop().error(), AudioError::state);
  EXPECT_EQ(capture.start({dir.path / "no/a.caf"}, {dir.path / "no/a.peaks"}).error(), AudioError::io);
  ASSERT_TRUE(capture.start({dir.path / "a.caf"}, {dir.path / "a.peaks"}).has_value());
  EXPECT_EQ(capture.start({dir.path / "b.caf"}, {dir.path / "b.peaks"}).error(), AudioError::state);
  auto s = capture.state();
  EXPECT_TRUE(s.recording);
  EXPECT_EQ(s.levels.size(), 1u);
  while (capture.fakeProduced() == 0) capture.pause();  // the fake device runs at 48 kHz
  // The rate changes only once frames have been produced, so the change falls inside the take; the
  // next loop waits until the state reports it.
  capture.setFakeRate(44'100);
  while (capture.state().changedAt.empty()) capture.pause();
  s = capture.state();
  EXPECT_TRUE(s.recording) << "the take follows the new rate";
  ASSERT_TRUE(capture.fakeRateChangedAt().has_value()) << cv_capture_fake_rate_changed_at(capture.raw());
  EXPECT_EQ(s.changedAt, std::vector<std::int64_t>{*capture.fakeRateChangedAt()});
  EXPECT_TRUE(capture.stop().has_value());
  EXPECT_EQ(capture.stop().error(), AudioError::state);
  EXPECT_TRUE(fs::exists(dir.path / "a.caf"));
  EXPECT_FLOAT_EQ(AudioCore::fakeSignal(0), -0.3f);
  EXPECT_FLOAT_EQ(AudioCore::fakeSignal(1, 0), AudioCore::fakeSignal(4801));
}

TEST(CaptureWrapper, LettingGoWaitsForEarlierReleases) {
  Folder dir;
  std::optional<Capture> capture = Capture::fake(512, 1);
  ASSERT_TRUE(capture->start({dir.path / "g.caf"}, {dir.path / "g.peaks"}).has_value());
  // Holding the stop keeps the teardown pending after reset. Without it the take could be finished
  // before lettingGo is called, and the test would not show that lettingGo waits.
  capture->holdFakeStop();
  capture.reset();  // destroyed on the let-go queue; its stop is held
  Capture::releaseFakeStops();
  Capture::lettingGo();
  std::int64_t frames = -1;
  ASSERT_EQ(cv_take_recover((dir.path / "g.caf").c_str(), nullptr, &frames), CV_OK);
  const auto size = fs::file_size(dir.path / "g.caf");
  // A finished mono float take is 68 bytes of header and 4 bytes a frame: 480 frames would give 68
  // + 1920 = 1988 bytes.
  EXPECT_EQ(size, 68u + static_cast<std::uint64_t>(frames) * 4) << "finished before lettingGo returned";
  Capture::lettingGo();  // nothing queued: returns at once
}

TEST(AudioDevice, TransportsMapToConnections) {
  using C = AudioCore::AudioDevice::Connection;
  struct Case {
    const char* code;
    C connection;
  };
  for (auto c :
       {Case{"bltn", C::builtIn}, Case{"usb ", C::usb}, Case{"blue", C::bluetooth}, Case{"blea", C::bluetooth},
        Case{"thun", C::thunderbolt}, Case{"virt", C::virtual_}, Case{"grup", C::other}, Case{"appl", C::other}}) {
    // The first character goes in the highest byte, so "usb " becomes 0x75736220. The cast to
    // uint8_t comes first because a negative char would otherwise fill the upper bits with ones.
    const std::uint32_t t = (std::uint32_t(std::uint8_t(c.code[0])) << 24) |
                            (std::uint32_t(std::uint8_t(c.code[1])) << 16) |
                            (std::uint32_t(std::uint8_t(c.code[2])) << 8) | std::uint32_t(std::uint8_t(c.code[3]));
    EXPECT_EQ(AudioCore::AudioDevice::connectionOf(t), c.connection) << c.code;
  }
  EXPECT_EQ(AudioCore::AudioDevice::connectionOf(0), C::other);
  cv_device r{};
  // Only the four visible bytes are copied; the zeroed record supplies the terminator. The byte
  // 0xFF never occurs in UTF-8, which makes the whole text invalid.
  std::memcpy(r.uid, "mic\xff", 4);
  std::memcpy(r.name, "Desk mic", 8);
  r.input_channels = 2;
  const auto d = AudioCore::AudioDevice::from(r);
  EXPECT_EQ(d.uid, "") << "invalid UTF-8 gives an empty text";
  EXPECT_EQ(d.name, "Desk mic");
  EXPECT_EQ(d.inputChannels, 2);
}

}  // namespace
