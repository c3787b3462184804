#pragma once

// What Debian's ffprobe and ffmpeg make of a written movie: streams, packets, key frames and
// decoded pictures. Shared by the tests of the movie writer and of the clips drawn through it.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <vector>

namespace MediaProbe {

inline QByteArray run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  // Generous: a loaded machine decodes slowly, and this is only the most it waits.
  process.waitForFinished(600000);
  return process.exitCode() == 0 ? process.readAllStandardOutput() : QByteArray();
}

// ffprobe's streams of a file, each as its JSON object.
inline QJsonArray streams(const QString& file) {
  const QByteArray out = run("ffprobe", {"-v", "error", "-show_streams", "-of", "json", file});
  return QJsonDocument::fromJson(out).object().value("streams").toArray();
}

inline QJsonObject stream(const QString& file, const QString& type) {
  for (const auto& s : streams(file))
    if (s.toObject().value("codec_type").toString() == type) return s.toObject();
  return {};
}

// The sizes of a stream's packets in order (a copied stream keeps them all).
inline std::vector<int> packetSizes(const QString& file, const char* select) {
  const QByteArray out =
      run("ffprobe", {"-v", "error", "-select_streams", select, "-show_entries", "packet=size", "-of", "csv=p=0", file});
  std::vector<int> sizes;
  for (const QByteArray& line : out.split('\n'))
    if (!line.trimmed().isEmpty()) sizes.push_back(line.trimmed().toInt());
  return sizes;
}

// Which pictures, in presentation order, are key frames.
inline std::vector<bool> keyFrames(const QString& file) {
  const QByteArray out = run("ffprobe", {"-v", "error", "-select_streams", "v", "-show_entries", "frame=key_frame",
                                         "-of", "csv=p=0", file});
  std::vector<bool> keys;
  for (const QByteArray& line : out.split('\n'))
    if (!line.trimmed().isEmpty()) keys.push_back(line.trimmed() == "1");
  return keys;
}

// The pictures as ffmpeg decodes them, read back to RGB with the BT.709 matrix of limited range
// the file claims.
// With `only`, just the pictures of those numbers.
inline std::vector<QImage> frames(const QString& file, int width, int height, const std::vector<int>& only = {}) {
  QString filter = QStringLiteral("scale=in_color_matrix=bt709:in_range=tv:out_range=pc");
  if (!only.empty()) {
    QStringList picked;
    for (int n : only) picked << QStringLiteral("eq(n\\,%1)").arg(n);
    filter = QStringLiteral("select='") + picked.join(u'+') + QStringLiteral("',") + filter;
  }
  const QByteArray raw = run("ffmpeg", {"-v", "error", "-i", file, "-vf", filter, "-fps_mode", "passthrough", "-f",
                                        "rawvideo", "-pix_fmt", "rgb24", "-"});
  const qsizetype size = qsizetype{width} * height * 3;
  std::vector<QImage> images;
  for (qsizetype at = 0; at + size <= raw.size(); at += size)
    images.push_back(
        QImage(reinterpret_cast<const uchar*>(raw.constData() + at), width, height, width * 3, QImage::Format_RGB888)
            .copy());
  return images;
}

// The largest difference of one channel between two colours.
inline int distance(QColor a, QColor b) {
  return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

}  // namespace MediaProbe
