#pragma once
// The window tests' gate on what QML and Qt print: a TypeError or ReferenceError of a QML file,
// a binding loop, or a text made with an argument missing fails the running test (or the run,
// printed outside a test). Every message still goes on to the handler before it.
#include <QRegularExpression>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <gtest/gtest.h>

namespace CorvaneTesting {

// Whether a printed message is one of the faults the window tests refuse.
inline bool qmlFault(const QString& message) {
  static const QRegularExpression faults(
      QStringLiteral(R"(\.qml:\d+(:\d+)?: (TypeError|ReferenceError): |Binding loop detected|QString::arg: Argument missing)"));
  return faults.match(message).hasMatch();
}

inline QtMessageHandler& printedBefore() {
  static QtMessageHandler handler = nullptr;
  return handler;
}

inline void failOnQmlFaults() {
  printedBefore() = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (printedBefore())
      printedBefore()(type, context, message);
    else
      std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    if (qmlFault(message)) ADD_FAILURE() << "printed: " << message.toStdString();
  });
}

}  // namespace CorvaneTesting
