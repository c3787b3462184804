/*
 * The kind of task a NetworkExchangeStart reports, `data` unless its maker sets another.
 */
#pragma once

namespace Tandry {

enum class TDNetworkTaskKind { data, upload, download, webSocket, custom };

}  // namespace Tandry
