#pragma once
// What tesseract reads in a picture file, on one line (psm 6: one block of text).

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace TestWords {

inline QString read(const QString& png) {
  QProcess tesseract;
  // One thread: its OpenMP threads otherwise spend several times the CPU for the same words.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("OMP_THREAD_LIMIT", "1");
  tesseract.setProcessEnvironment(environment);
  tesseract.start("tesseract", {png, "-", "--psm", "6"});
  tesseract.waitForFinished(600000);
  return QString::fromUtf8(tesseract.readAllStandardOutput()).simplified();
}

}  // namespace TestWords
