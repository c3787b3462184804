#pragma once
// Pictures the package tests make: flat colours, JPEG bytes with an orientation tag, people
// drawn as dark figures on a light ground, and what identify says of a file.

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

namespace PackagePictures {

inline QImage flat(QColor colour, int width = 300, int height = 200) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// JPEG bytes of the image with an EXIF orientation (1 to 8) put right after the start marker.
inline QByteArray orientedJpeg(const QImage& image, int orientation) {
  QByteArray jpeg;
  {
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 92);
  }
  QByteArray tiff("II\x2a\x00\x08\x00\x00\x00", 8);
  tiff += QByteArray("\x01\x00", 2);                                   // one entry
  tiff += QByteArray("\x12\x01\x03\x00\x01\x00\x00\x00", 8);           // orientation, a short
  tiff += char(orientation) + QByteArray(3, '\0') + QByteArray(4, '\0');  // its value, no next
  const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
  QByteArray segment("\xff\xe1", 2);
  const int length = int(payload.size()) + 2;
  segment += char(length >> 8) + QByteArray(1, char(length & 0xff)) + payload;
  return jpeg.left(2) + segment + jpeg.mid(2);
}

// A dark person (head and shoulders) standing on the bottom edge, centred at `x`, on a light,
// slightly uneven ground.
inline void person(QPainter& painter, double x, double height, double bottom) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(40, 34, 46));
  const double head = height * 0.34;
  painter.drawEllipse(QRectF(x - head / 2, bottom - height, head, head * 1.15));
  painter.setBrush(QColor(52, 60, 92));
  painter.drawRoundedRect(QRectF(x - height * 0.3, bottom - height * 0.6, height * 0.6, height * 0.6 + 40),
                          height * 0.15, height * 0.15);
}

inline QImage lightGround(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient ground(0, 0, 0, height);
  ground.setColorAt(0, QColor(232, 228, 220));
  ground.setColorAt(1, QColor(210, 214, 218));
  painter.fillRect(image.rect(), ground);
  QRandomGenerator noise(7);
  for (int i = 0; i < width * height / 40; ++i) {
    const int shade = 200 + int(noise.bounded(40));
    image.setPixel(int(noise.bounded(width)), int(noise.bounded(height)), qRgb(shade, shade, shade - 4));
  }
  return image;
}

inline QImage onePerson(int width = 900, int height = 600) {
  QImage image = lightGround(width, height);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  person(painter, width * 0.5, height * 0.7, height);
  return image;
}

inline QImage twoPeople(int width = 1200, int height = 600) {
  QImage image = lightGround(width, height);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  person(painter, width * 0.22, height * 0.6, height);
  person(painter, width * 0.78, height * 0.65, height);
  return image;
}

// Even speckles all over: nothing stands out of it.
inline QImage flatTexture(int width = 800, int height = 600) {
  QImage image(width, height, QImage::Format_RGB32);
  QRandomGenerator noise(11);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int shade = 120 + int(noise.bounded(30));
      image.setPixel(x, y, qRgb(shade, shade - 10, shade - 25));
    }
  return image;
}

// Sky over a field, the horizon across the whole width.
inline QImage emptyLandscape(int width = 900, int height = 600) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient sky(0, 0, 0, height * 0.55);
  sky.setColorAt(0, QColor(120, 170, 230));
  sky.setColorAt(1, QColor(200, 220, 240));
  painter.fillRect(QRectF(0, 0, width, height * 0.55), sky);
  painter.fillRect(QRectF(0, height * 0.55, width, height * 0.45), QColor(96, 130, 70));
  return image;
}

// What `identify -format FORMAT` says of a file; empty when ImageMagick is missing.
inline QString identify(const QString& format, const QString& file) {
  const QString program = QStandardPaths::findExecutable("identify");
  if (program.isEmpty()) return {};
  QProcess run;
  run.start(program, {"-format", format, file});
  run.waitForFinished(60000);
  return QString::fromUtf8(run.readAllStandardOutput()).trimmed();
}

}  // namespace PackagePictures
