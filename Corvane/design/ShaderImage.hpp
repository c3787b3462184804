#pragma once

#include <QImage>
#include <QUrl>

class QQmlEngine;

namespace Corvane {

// The image an effect hands its shader, read from an image source of the program: an image
// provider's ("image://id/…"), a resource ("qrc:/…", ":/…") or a local file. Nothing is fetched
// from the network. Gives a null image when there is none or it cannot be read; otherwise RGBA,
// 8 bits a component, alpha premultiplied.
struct ShaderImage {
  static QImage load(const QUrl& source, QQmlEngine* engine);
};

}  // namespace Corvane
