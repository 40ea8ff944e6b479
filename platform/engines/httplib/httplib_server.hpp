#pragma once

// The HTTP server over cpp-httplib.

#include <memory>
#include <string>

#include "platform/engines/http_server.hpp"

namespace host {

HttpServerEngine& httplibServerEngine();

}  // namespace host
