#pragma once

namespace Tandry {

enum class SecureItemOperation { fetch, add, update, remove };

}  // namespace Tandry
