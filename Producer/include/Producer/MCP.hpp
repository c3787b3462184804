#pragma once
// Answers the MCP messages an outside agent sends to the loopback tool server: "initialize",
// "ping", "tools/list" and "tools/call" over one conversation's tools, and nothing else.
#include "Producer/ProducerTools.hpp"

#include <QByteArray>
#include <qcoro/qcorotask.h>

#include <optional>

namespace Producer::MCP {

inline constexpr char protocolVersion[] = "2025-06-18";

// The reply body, or none for a notification (a message without an id, or with a null one).
QCoro::Task<std::optional<QByteArray>> reply(QByteArray body, ProducerTools tools);

}  // namespace Producer::MCP
