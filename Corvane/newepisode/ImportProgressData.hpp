#pragma once

#include "Bringing.hpp"

#include <QLocale>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace Corvane {

// What the import progress card shows of a `Bringing`: its title, the caption of length, rate
// and origin, and the steps with their state marks. It keeps nothing of its own.
class ImportProgressData : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString name READ name NOTIFY changed)
  Q_PROPERTY(QString meta READ meta NOTIFY changed)
  Q_PROPERTY(double progress READ progress NOTIFY changed)
  Q_PROPERTY(QVariantList steps READ steps NOTIFY changed)
 public:
  enum class Mark { waiting, working, done, warning };
  struct Step {
    Mark mark;
    QString label;
    friend bool operator==(const Step&, const Step&) = default;
  };

  using QObject::QObject;

  const Bringing& bringing() const { return bringing_; }
  void setBringing(Bringing bringing);

  QString name() const { return name(bringing_); }
  QString meta() const { return meta(bringing_, QLocale()); }
  double progress() const { return bringing_.progress; }
  QVariantList steps() const;

  static QString name(const Bringing& bringing);
  static QString meta(const Bringing& bringing, const QLocale& locale);
  static std::vector<Step> stepsOf(const Bringing& bringing);

 Q_SIGNALS:
  void changed();

 private:
  Bringing bringing_;
};

}  // namespace Corvane
