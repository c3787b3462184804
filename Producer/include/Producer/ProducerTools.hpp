#pragma once
// A turn's tool set: what it offers now, and running one by name. Both may be called from any
// thread, several at once; each tool set decides where its work runs. `call` never fails: a call
// that cannot be done is a result with `failed` set.
#include "Producer/ProducerTool.hpp"
#include "Producer/ProducerToolResult.hpp"

#include <QList>
#include <qcoro/qcorotask.h>

#include <functional>

namespace Producer {

struct ProducerTools {
  using List = std::function<QCoro::Task<QList<ProducerTool>>()>;
  using Call = std::function<QCoro::Task<ProducerToolResult>(QString name, QByteArray arguments)>;

  List list;
  Call call;

  ProducerTools() = default;
  ProducerTools(List list, Call call) : list(std::move(list)), call(std::move(call)) {}
};

}  // namespace Producer
