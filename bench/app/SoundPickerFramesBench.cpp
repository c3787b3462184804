// The edit stage's sound picker at 1512 x 982 with the starter set's cards, while one card after
// another is listened to (its progress moving over its bars) for SECONDS (5 unless given),
// measured by the frame-timing monitor beside the 16.7 ms of a 60 Hz frame and beside the
// picker standing still (FrameRun). Run it under Xvfb:
//   Corvane/testing/under-xvfb.sh build/bench/app/bench-sound-picker-frames [SECONDS]
#include "EditData.hpp"
#include "FakeOutputEpisode.hpp"
#include "FrameRun.hpp"
#include "OpenEpisode.hpp"
#include "SoundLibrary.hpp"


#include <QTemporaryDir>


using namespace Corvane;
using namespace Qt::StringLiterals;
namespace fs = std::filesystem;

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const double seconds = FrameRun::seconds(argc, argv);
  QTemporaryDir dir;
  const fs::path url = fs::path(dir.path().toStdString()) / "e.corvane";
  if (!VezuveVor::EpisodePackage::create(url, VezuveVor::Episode::makeNew("Talk", 0, 2))) return 1;
  const auto open = FrameRun::openEpisode(url);
  if (!open) return 1;
  SoundLibrary library(dir.filePath(u"support"_s));
  QCoro::waitFor(library.prepare());
  if (library.state() != SoundLibrary::State::ready) {
    std::puts("the starter sounds were not made");
    return 1;
  }
  EditData edit(open, &library);
  edit.openPicker(VezuveVor::Track::Kind::sound);
  QStringList offers;
  for (const QVariant& offer : edit.picker()[u"offers"_s].toList()) offers << offer.toMap()[u"id"_s].toString();
  if (offers.isEmpty()) {
    std::puts("no cards");
    return 1;
  }

  auto shown = FrameRun::show(u"import Corvane.Sounds"_s,
                              u"    SoundPicker { x: 24; y: 24; width: 720; edit: shown.edit }"_s,
                              {{u"edit"_s, QVariant::fromValue<QObject*>(&edit)}}, {1512, 982});
  if (!shown.window) return 1;
  QTest::qWait(1000);
  std::printf("sound picker with %lld cards\n", static_cast<long long>(offers.size()));
  const auto standing = FrameRun::still(shown.window, seconds);
  FrameRun::print("the picker standing still, redrawn every frame", standing);

  // Another card listened to every second and a half, as its listen button does.
  qsizetype next = 0;
  const auto playing = FrameRun::run(shown.window, seconds, [&](std::int64_t frame) {
    if (frame % 90 != 0) return;
    edit.listen(offers[next]);
    next = (next + 1) % offers.size();
  });
  FrameRun::print("a card playing, another every 90 frames", playing, &standing);
  return 0;
}
