// The text of a 300-page PDF note made here, by the research notes' reader against poppler's own
// `pdftotext` on the same file (goal: within 1.5 times its time). Each is run five times; the
// medians and their ratio are printed. The reader runs on a worker, as the studio runs it, while
// the main thread's longest gap between 16 ms ticks is measured.
#include "ResearchNotes.hpp"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void makePdf(const QString& path) {
  QPdfWriter writer(path);
  writer.setResolution(72);
  QPainter painter(&writer);
  painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
  for (int page = 0; page < 300; ++page) {
    if (page > 0) writer.newPage();
    for (int line = 0; line < 50; ++line)
      painter.drawText(QPoint(40, 40 + line * 14),
                       QStringLiteral("Page %1 line %2: dreams sort the day and sleep replays what we learned.")
                           .arg(page + 1)
                           .arg(line + 1));
  }
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("notes.pdf"));
  makePdf(pdf);

  std::vector<double> ours, theirs;
  qint64 longestGap = 0;
  for (int run = 0; run < 5; ++run) {
    QElapsedTimer took;
    took.start();
    std::optional<QString> text;
    QThread* worker = QThread::create([&] { text = Corvane::ResearchNotes::text(pdf.toStdString()); });
    QElapsedTimer tick;
    tick.start();
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
      longestGap = std::max(longestGap, tick.restart());
    });
    ticks.start(16);
    worker->start();
    while (!worker->isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ticks.stop();
    worker->wait();
    delete worker;
    ours.push_back(double(took.nsecsElapsed()) / 1e6);
    if (!text || !text->contains(QStringLiteral("Page 300 line 50"))) {
      std::fprintf(stderr, "the reader missed the last page\n");
      return 1;
    }

    took.restart();
    QProcess reference;
    reference.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    reference.waitForFinished(-1);
    const QByteArray out = reference.readAllStandardOutput();
    theirs.push_back(double(took.nsecsElapsed()) / 1e6);
    if (reference.exitCode() != 0 || !out.contains("Page 300 line 50")) {
      std::fprintf(stderr, "pdftotext failed\n");
      return 1;
    }
  }
  const double a = median(ours), b = median(theirs);
  std::printf("notes reader  %.1f ms (median of 5)\npdftotext     %.1f ms (median of 5)\nratio         %.2f (goal 1.5)\n"
              "longest main-thread tick gap while reading: %lld ms\n",
              a, b, a / b, static_cast<long long>(longestGap));
  return 0;
}
