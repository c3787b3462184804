#pragma once
// A header the header check must refuse (corvane-headers-alone.refuses): it holds a QPointer to a
// class it only declares and turns it into a plain pointer inline, which needs the definition.
#include <QObject>
#include <QPointer>

namespace CorvaneTesting {

class Declared;

struct Holder {
  QPointer<Declared> held;
  Declared* get() const { return held; }
};

}  // namespace CorvaneTesting
