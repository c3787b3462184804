#pragma once

#include <QString>
#include <cstdint>
#include <qcoro/qcorotask.h>

namespace Corvane {

class CorvaneApp;
class Desk;
class EditData;
struct Launch;
struct MeasureReport;

// The scripted launch modes: with --test-episode the synthetic test episode is built (once) and
// opened at the edit stage; with --exercise its timeline is dragged, zoomed and scrolled for ten
// seconds while the main thread's frame work is measured; with --soak S it plays for S seconds
// with every core busy. A run that measures reports one line ("corvane-…", also written to
// "measure.txt" in the home folder) and ends the process: 0 passed, 2 missed its limits, 1 could
// not run.
namespace Startup {

// Runs what the launch options ask for, after the window's first frame. Returns at once without
// a test option, after opening the test episode without a measured run, and never otherwise.
QCoro::Task<> run(CorvaneApp& app);
// The edit model once its timeline is on screen with material in it, or none after about a minute.
QCoro::Task<EditData*> waitForTimeline(Desk* desk);
// Prints and stores the report, then ends the process with the status at once.
[[noreturn]] void finish(const QString& report, int code, const Launch& launch);

// The soak's line and whether the run passed.
struct Soak {
  double seconds = 0;
  int cores = 0;
  std::uint64_t underruns = 0, readErrors = 0, takeovers = 0;
  double played = 0;
  bool playing = false;
  bool countersWentBack = false;  // an end reading below its start (the engine was replaced)
  QString line() const;
  bool passed() const { return playing && underruns == 0 && readErrors == 0 && !countersWentBack; }
};
// Whether an exercise report is within its limits.
bool passed(const MeasureReport& report);

}  // namespace Startup

}  // namespace Corvane
