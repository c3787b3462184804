/*
 * Picks a reader by the URL's scheme and brings what it yields to one pixel format; an unmatched
 * scheme, a missing provider or a failed read all end as a null image.
 */
#include "ShaderImage.hpp"

#include <QQmlEngine>
#include <QQuickImageProvider>

using namespace Qt::StringLiterals;

namespace Corvane {

namespace {

QImage provided(const QUrl& source, QQmlEngine* engine) {
  if (!engine) return {};
  auto* provider = dynamic_cast<QQuickImageProvider*>(engine->imageProvider(source.host()));
  if (!provider) return {};
  // The provider's id is everything after "image://host/", as Qt's own image views pass it.
  const QString id = source.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).mid(1);
  QSize size;
  switch (provider->imageType()) {
    case QQmlImageProviderBase::Image:
      return provider->requestImage(id, &size, {});
    case QQmlImageProviderBase::Pixmap:
      return provider->requestPixmap(id, &size, {}).toImage();
    default:
      return {};
  }
}

}  // namespace

QImage ShaderImage::load(const QUrl& source, QQmlEngine* engine) {
  QImage image;
  const QString scheme = source.scheme();
  if (scheme == u"image"_s)
    image = provided(source, engine);
  else if (scheme == u"qrc"_s)
    image = QImage(u":"_s + source.path());
  else if (scheme.isEmpty() && source.path().startsWith(u":/"_s))
    image = QImage(source.path());
  else if (source.isLocalFile())
    image = QImage(source.toLocalFile());
  if (image.isNull()) return {};
  return image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
}

}  // namespace Corvane
