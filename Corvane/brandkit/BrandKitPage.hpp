#pragma once

#include "BrandKitData.hpp"

#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace Corvane {

class Library;

// The brand kit page's model as the window makes it: the brand kit's model over the library's
// show store and starter sounds, listening through an episode player of its own, with what the
// preview cover shows (the first episode's title and the count of the shown show's episodes)
// and the page's texts.
class BrandKitPage : public BrandKitData {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QObject* library READ library WRITE setLibrary NOTIFY libraryChanged)
  Q_PROPERTY(QString previewTitle READ previewTitle NOTIFY previewChanged)
  Q_PROPERTY(QString previewNumber READ previewNumber NOTIFY previewChanged)
  Q_PROPERTY(QString caption READ caption NOTIFY brandChanged)
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
  // The twelve bars of the sample waveform on the swatches and the preview.
  Q_PROPERTY(QVariantList bars READ bars CONSTANT)
 public:
  explicit BrandKitPage(QObject* parent = nullptr);

  QObject* library() const;
  void setLibrary(QObject* library);
  QString previewTitle() const;
  int previewCount() const;
  QString previewNumber() const;
  QString caption() const;
  static QVariantMap texts();
  static QVariantList bars();

 Q_SIGNALS:
  void libraryChanged();
  void previewChanged();

 private:
  QList<struct LibrarySummary> shown() const;
  QPointer<Library> library_;
  QList<QMetaObject::Connection> watching_;
};

}  // namespace Corvane
